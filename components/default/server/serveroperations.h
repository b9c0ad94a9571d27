#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The operations of the default component's server program:
//   caption --language ID                      prints the caption
//   init --language ID                         stdin: settings; prints the defaults when the
//                                              input is empty, else the input unchanged
//   execute --language ID --objects FILE       stdin: settings; shows the settings dialog and
//                                              prints the edited settings (OK) or the input
//                                              unchanged (Cancel)
//   compile --language ID --output PATH        stdin: settings; writes the block to PATH and
//                                              prints PATH
//   screenshot --language ID --output FILE.png stdin: settings; renders the dialog to a picture
// The dialog operations need a QApplication. Environment variable VEXORSETUP_DIALOG=accept or
// =cancel closes the dialog with OK or Cancel as soon as it is shown (unattended runs).
struct TServerResult {
    int exitCode = 0;
    QByteArray output; // for stdout (UTF-8)
    QString error;     // for stderr
};

// Whether the operation named by the first argument shows a window.
bool NeedsWidgets(const QStringList& arguments);

// `arguments` without the program name.
TServerResult RunServerOperation(const QStringList& arguments, const QByteArray& input);
