/*
 * Linux has no COM+ catalog, so open always throws with the dictionary's NoComPlusCatalog text or
 * the built-in default.
 */
#include "complus.h"

#include "base/errors.h"

QString TComPlusCatalog::missingMessage(const TTextLookup& text) {
    return lookupText(
        text, QStringLiteral("NoComPlusCatalog"),
        QString::fromUtf8("此系统没有COM+目录（COM+目录只在Windows上有），无法导入COM+"
                          "应用程序。请用“增加COM+应用程序”和“增加组件”手工输入。"));
}

std::unique_ptr<TComPlusCatalog> TComPlusCatalog::open(const TTextLookup& text) {
    throw EVexorError(missingMessage(text));
}
