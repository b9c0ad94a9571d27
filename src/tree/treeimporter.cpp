#include "treeimporter.h"

#include "base/errors.h"
#include "directoryimport.h"
#include "folderrules.h"
#include "foldertreesync.h"
#include "project/newprojectanswers.h"
#include "project/setupdata.h"

void TTreeImporter::importDirectory(int applicationFolderId, const TNewProjectAnswers& answers) {
    TFolderTreeSync sync(m_data);
    TFolderRules rules(m_data, m_listener ? m_listener : &sync);
    TDirectoryImport import(rules);
    TDirectoryImportOptions options;
    options.directory = answers.sourceFolder;
    options.includeSubFolders = answers.includeSubFolders;
    options.includeList = answers.includeExtensions;
    options.extensions = answers.extensions;
    import.importInto(applicationFolderId, options);
}

void TTreeImporter::importOdbcSources(const QStringList&) {
    notAvailable();
}

void TTreeImporter::importRegFile(const QString&) {
    notAvailable();
}

void TTreeImporter::notAvailable() const {
    throw EVexorError(m_data.GetText(QStringLiteral("ImportNotAvailable"),
                                     QString::fromUtf8("此版本尚不能从注册表导入")));
}
