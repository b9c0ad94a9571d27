#pragma once

#include "rowjournal.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class TMemTable;

// The undo history of a document. Each step holds the rows it changed, before and after (their
// place in each table's order of appending included), and the document state outside the tables
// (parameters, icons) when that changed, so a step costs memory in proportion to what it
// changed. Undo puts the before images back in reverse order, redo the after images in order.
//
// A step is opened by beginStep and closed by the matching endStep; steps nest, and the nested
// ones belong to the outermost (its caption is the first non-empty caption given). A step that
// changed nothing is dropped. A change made while no step is open, or a table losing all its rows
// at once (a project opened or created), makes the history unusable: it is cleared.
//
// The clean index is the position of the saved state; isClean() tells whether the document is
// back there. A new step after undoing past the saved state makes the saved state unreachable.
class TUndoStack : public QObject, public TRowJournal {
    Q_OBJECT

public:
    using StateReader = std::function<QVariant()>;
    using StateWriter = std::function<void(const QVariant&)>;

    explicit TUndoStack(QObject* parent = nullptr);
    ~TUndoStack() override;
    TUndoStack(const TUndoStack&) = delete;
    TUndoStack& operator=(const TUndoStack&) = delete;

    // Becomes the journal of `table`; its changes are recorded from now on.
    void attach(TMemTable* table);
    void detach(TMemTable* table);
    // The document state outside the tables: read at the start and the end of each step and
    // written back by undo and redo when it differs.
    void setDocumentState(StateReader read, StateWriter write);

    void beginStep(const QString& caption = {});
    void endStep();
    bool inStep() const { return m_depth > 0; }

    int count() const { return int(m_steps.size()); }
    int index() const { return m_index; }
    bool canUndo() const { return m_index > 0 && m_depth == 0; }
    bool canRedo() const { return m_index < count() && m_depth == 0; }
    QString undoCaption() const;
    QString redoCaption() const;
    // Throw EDatabaseError when a table refuses a row (the history is then cleared).
    void undo();
    void redo();

    void setClean();
    bool isClean() const { return m_clean == m_index; }
    // The position of the saved state (-1: none), and putting it back (without signals).
    int cleanIndex() const { return m_clean; }
    void restoreCleanIndex(int index) { m_clean = index; }
    void clear();

    // Steps kept at most; the oldest go first.
    static constexpr int Limit = 1000;
    // Approximate bytes the recorded images take.
    qint64 memoryUsed() const;

    // TRowJournal
    void rowChanged(TMemTable& table, const TRowImage* before, const TRowImage* after) override;
    void rowsReset(TMemTable& table) override;

signals:
    // Index, captions or clean state changed.
    void changed();

private:
    struct Change {
        TMemTable* table = nullptr;
        quint64 seq = 0;
        std::optional<std::vector<QVariant>> before;
        std::optional<std::vector<QVariant>> after;
    };
    struct Step {
        QString caption;
        std::vector<Change> changes;
        bool hasState = false;
        QVariant stateBefore;
        QVariant stateAfter;
    };

    void apply(const Step& step, bool forward);
    void dropHistory();

    std::vector<Step> m_steps;
    int m_index = 0;
    int m_clean = 0; // -1: the saved state is no longer in the history
    int m_depth = 0;
    Step m_open;
    QVariant m_openState;
    bool m_openBroken = false; // the history was dropped while the step was open
    bool m_applying = false;
    StateReader m_readState;
    StateWriter m_writeState;
    std::vector<TMemTable*> m_tables;
};

// Opens a step for its lifetime.
class TUndoScope {
public:
    TUndoScope(TUndoStack* stack, const QString& caption) : m_stack(stack) {
        if (m_stack)
            m_stack->beginStep(caption);
    }
    ~TUndoScope() {
        if (m_stack)
            m_stack->endStep();
    }
    TUndoScope(const TUndoScope&) = delete;
    TUndoScope& operator=(const TUndoScope&) = delete;

private:
    TUndoStack* m_stack;
};
