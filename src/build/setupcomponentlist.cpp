/*
 * Fills the document's Setups table from the registered setup components, and builds the compile
 * callback that finds a component by class name and compiles it. Both use SetupComponents under
 * the program folder they are given.
 */
#include "setupcomponentlist.h"

#include "base/errors.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

QList<TSetupComponentInfo> ListSetupComponents(TSetupData& data, const QString& programFolder,
                                               int languageId) {
    TMemTable* setups = data.Setups();
    if (setups)
        setups->emptyTable();
    QList<TSetupComponentInfo> listed;
    for (const TSetupComponentInfo& info : SetupComponents::List(programFolder)) {
        QString caption;
        try {
            caption = TSetupComponent(info).GetCaption(languageId);
        } catch (const EVexorError&) {
            continue;
        }
        if (setups) {
            setups->append();
            // The id is the number of rows listed so far, so a skipped component leaves no gap:
            // with components A, B and C where B fails, A gets 0 and C gets 1.
            setups->setValue(TableField::Id, qint32(listed.size()));
            setups->setValue(TableField::Caption, caption);
            setups->setValue(TableField::SetupFile, info.setupFile);
            setups->setValue(TableField::ClassName, info.className);
            setups->post();
        }
        listed.append(info);
    }
    return listed;
}

TCompileComponent ComponentCompiler(const QString& programFolder) {
    // The folder is captured by value, so the callback outlives the caller's string.
    return [programFolder](const QString& className, const QString& settings, QString& outputFile,
                           int languageId) {
        const auto info = SetupComponents::Find(programFolder, className);
        if (!info) {
            QString m = SetupComponents::Text(QStringLiteral("SetupComponentNotFound"),
                                              QString::fromUtf8("找不到安装组件 <CLASS_NAME>"));
            throw EVexorError(m.replace(QLatin1String("<CLASS_NAME>"), className));
        }
        TSetupComponent(*info).Compile(settings, outputFile, languageId);
    };
}
