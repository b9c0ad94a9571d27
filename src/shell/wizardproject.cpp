/*
 * Shows the project wizard and builds a new project from its answers while a tree importer local
 * to this call is installed on the document. The skipped .reg entries are then reported: in an
 * information box after success, or joined to the import error's message when the build throws.
 */
#include "wizardproject.h"

#include "fmwizard.h"

#include "base/errors.h"
#include "editors/dialogrunner.h"
#include "gui/standardprompts.h"
#include "project/newprojectanswers.h"
#include "project/regfileimport.h"
#include "project/setupdata.h"
#include "tree/treeimporter.h"

#include <QScopeGuard>

namespace WizardProject {

bool run(QWidget* parent, TSetupData& data, TNewProjectImporter* windowImporter,
         const std::function<void()>& projectReplaced) {
    TNewProjectAnswers answers;
    {
        // The wizard lives only in this block, so it is destroyed before the import starts; only
        // its answers are kept.
        TfmWizard wizard(data, parent);
        if (!Editors::RunDialog(wizard))
            return false;
        answers = wizard.Answers();
    }
    // An importer of this project alone, so that the skipped .reg entries are this file's.
    TTreeImporter importer(data);
    data.SetImporter(&importer);
    // Declared after the local importer, so on return or throw the document gets the window's
    // importer back before the local one is destroyed.
    const auto restore = qScopeGuard([&] {
        data.SetImporter(windowImporter);
        if (projectReplaced)
            projectReplaced();
    });
    try {
        data.NewProject(answers, true);
    } catch (const EVexorError& e) {
        const QString skipped = TRegFileImport::skippedMessage(data, importer.skippedRegEntries());
        if (skipped.isEmpty())
            throw;
        throw EVexorError(e.message() + QStringLiteral("\r\n\r\n") + skipped);
    }
    const QString skipped = TRegFileImport::skippedMessage(data, importer.skippedRegEntries());
    if (!skipped.isEmpty())
        StandardPrompts::information(parent, skipped);
    return true;
}

} // namespace WizardProject
