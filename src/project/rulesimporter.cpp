#include "rulesimporter.h"

#include "base/errors.h"
#include "directoryimport.h"
#include "newprojectanswers.h"
#include "setupdata.h"

void TRulesImporter::importDirectory(int applicationFolderId, const TNewProjectAnswers& answers) {
    importDirectoryWith(m_listener, applicationFolderId, answers);
}

void TRulesImporter::importDirectoryWith(TFolderChangeListener* listener, int applicationFolderId,
                                         const TNewProjectAnswers& answers) {
    TFolderRules rules(m_data, listener, m_registerTest);
    TDirectoryImport import(rules);
    TDirectoryImportOptions options;
    options.directory = answers.sourceFolder;
    options.includeSubFolders = answers.includeSubFolders;
    options.includeList = answers.includeExtensions;
    options.extensions = answers.extensions;
    import.importInto(applicationFolderId, options);
}

void TRulesImporter::importOdbcSources(const QStringList&) {
    notAvailable();
}

void TRulesImporter::importRegFile(const QString&) {
    notAvailable();
}

void TRulesImporter::notAvailable() const {
    throw EVexorError(m_data.GetText(QStringLiteral("ImportNotAvailable"),
                                     QString::fromUtf8("此版本尚不能从注册表导入")));
}
