#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// A parsed row filter: comparisons of a field with a constant ("folder_id=12", "name<>'x'"),
// joined by `and`, `or`, `not` and parentheses. Keywords are case-insensitive.
class TTableFilter {
public:
    // Resolves a field name to its index; returns -1 for an unknown field.
    using FieldResolver = std::function<int(const QString&)>;
    // Reads the value of field `index` of the row being tested.
    using ValueReader = std::function<QVariant(int index)>;

    TTableFilter();
    ~TTableFilter();
    TTableFilter(TTableFilter&&) noexcept;
    TTableFilter& operator=(TTableFilter&&) noexcept;

    // Throws EDatabaseError with a message naming the position for malformed text or an
    // unknown field. An empty or blank text is a filter that accepts every row.
    static TTableFilter parse(const QString& text, const FieldResolver& resolve);

    bool isEmpty() const;
    bool matches(const ValueReader& read) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};
