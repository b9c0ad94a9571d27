#pragma once

#include "base/textlookup.h"
#include "build/setupsigner.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the command line of `vexor-build` asks for.
struct TBuildOptions {
    QString projectFile;                 // as given; relative to the current directory
    QString outputPath;                  // empty: the project's output folder
    std::optional<qint64> volumeSize;    // bytes; unset: the project's volume size
    std::optional<int> compressionLevel; // 0..3; unset: the project's compression level
    std::optional<int> threads; // threads that compress (0: one per core); none: the setting
    QString setupClassName;     // empty: the project's setup component
    bool quiet = false;
    bool help = false;
    bool version = false;    // --version: print the version and exit
    bool json = false;       // --json: one machine-readable result on stdout
    TSigningOptions signing; // --sign-*: sign the built setup
};

// Parses the arguments of `vexor-build` (without the program name):
//   PROJECT.vpr [--output PATH] [--volume-size SIZE] [--compression 0-3] [--threads N]
//               [--setup CLASSNAME] [--quiet] [--json]
//               [--sign-cert FILE --sign-key FILE | --sign-pkcs12 FILE]
//               [--sign-password-env NAME] [--timestamp-url URL] [--help] [--version]
// Each value option also takes the form --option=VALUE; "--" ends the options. The volume size
// is read by the same text rule as the build options dialog ("650m", "1,457,664", "2G").
class TBuildArguments {
public:
    // `text`: dictionary lookup (key, built-in default) -> text, for the error messages and the
    // usage.
    explicit TBuildArguments(TTextLookup text = {});

    // False on bad arguments; error() then tells what is wrong. With --help or --version the
    // other arguments are not checked.
    bool parse(const QStringList& arguments);

    const TBuildOptions& options() const { return m_options; }
    const QString& error() const { return m_error; }

    // The usage text, lines separated by "\n".
    QString usage() const;

private:
    QString text(const char* key, const char* defaultText) const;
    bool fail(const char* key, const char* defaultText, const QString& argument);
    bool setValue(const QString& option, const QString& value);
    bool checkSigning();

    TTextLookup m_text;
    TBuildOptions m_options;
    QStringList m_seen;
    QString m_error;
};
