#pragma once

#include <QString>

// The server's own texts in its two languages. Chinese is used for every language id whose
// primary language is Chinese (id & 0x3FF == 0x04, e.g. 2052), English for all others.
enum class TServerText {
    Caption,
    DialogCaption,
    Title,
    Welcome,
    License,
    Finish,
    DefaultFolder,
    AllowChangeFolder,
    Optionals,
    Ok,
    Cancel,
    DefaultTitle,
    DefaultWelcomeText,
    DefaultFinishText,
    BadArguments,
    CannotWrite,
    CannotRead,
};

bool IsChineseLanguage(int languageId);
QString ServerText(TServerText id, int languageId);
