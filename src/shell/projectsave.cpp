/*
 * Saves the project with SaveToFile, which returns the names of parameters saved with "?" in place
 * of characters; an empty list means no message, otherwise one warning names them all.
 */
#include "projectsave.h"

#include "messages.h"

#include "project/ansicodec.h"
#include "project/dictionary.h"
#include "project/setupdata.h"

void SaveProjectAndWarn(QWidget* parent, TSetupData& data, const QString& fileName) {
    const QStringList lossy = data.SaveToFile(fileName);
    if (lossy.isEmpty())
        return;
    // Example: a lossy list of "Title" and "Group" under code page 936 gives "<PARAMS>" as "Title,
    // Group" and "<CODE_PAGE>" as "936".
    Messages::ShowWarning(
        parent, TDictionary::replaceTokens(
                    data.GetText(QStringLiteral("ParamsNotInCodePage"),
                                 QString::fromUtf8("以下参数含有 ANSI 代码页 <CODE_PAGE> "
                                                   "无法表示的字符，已用“?”代替保存：<PARAMS>")),
                    {{u"<CODE_PAGE>", QString::number(AnsiCodec::codePage())},
                     {u"<PARAMS>", lossy.join(QStringLiteral(", "))}}));
}
