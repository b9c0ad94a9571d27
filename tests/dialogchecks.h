#pragma once

// Helpers of the dialog tests: checks inside dialog responders (which must return a value) are
// collected in g_failures and reported by the test's cleanup(); controls found by name; combo box
// entries; refusals recorded instead of shown.

#include "editors/basicdialog.h"
#include "editors/editors.h"

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

inline QStringList g_failures;
#define RCHECK(cond)                                                                               \
    do {                                                                                           \
        if (!(cond))                                                                               \
            g_failures << QStringLiteral("line %1: %2").arg(__LINE__).arg(QLatin1String(#cond));   \
    } while (false)
#define RCOMPARE(a, b) RCHECK((a) == (b))

template <class T> T* child(QWidget& dialog, const char* name) {
    T* w = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

inline QStringList items(const QComboBox* combo) {
    QStringList result;
    for (int i = 0; i < combo->count(); ++i)
        result << combo->itemText(i);
    return result;
}

// Records refusals instead of showing message boxes, and drops the responder afterwards.
struct TRecorder {
    QStringList messages;
    TRecorder() {
        TfmBasicDialog::setErrorDisplay([this](QWidget*, const QString& m) { messages << m; });
    }
    ~TRecorder() {
        TfmBasicDialog::setErrorDisplay({});
        Editors::SetDialogResponder({});
    }
};
