#pragma once

#include "base/textlookup.h"

#include <QList>
#include <QString>

#include <memory>

// A COM+ application of this machine's catalog with its components, the values read as the
// catalog gives them.
struct TComPlusComponent {
    QString progId;
    QString transaction;
    QString description;
    QString securityEnabled;
};

struct TComPlusApplication {
    QString name;
    QString description;
    int authentication = 4;
    int shutdownAfter = 3;
    QString runForever;
    QString securityEnabled;
    QString activation;
    QList<TComPlusComponent> components;
};

// This machine's COM+ catalog. Linux has none: open() throws EVexorError with the dictionary's
// NoComPlusCatalog message, so that the import says why it offers nothing.
class TComPlusCatalog {
public:
    virtual ~TComPlusCatalog() = default;
    // Every application in catalog order (names may repeat).
    virtual QList<TComPlusApplication> applications() = 0;

    static std::unique_ptr<TComPlusCatalog> open(const TTextLookup& text);
    // The message open() throws where there is no catalog.
    static QString missingMessage(const TTextLookup& text);
};
