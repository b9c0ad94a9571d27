#pragma once

#include <functional>

class QWidget;
class TNewProjectImporter;
class TSetupData;

// The main window's "通过向导创建": the project wizard, and on Finish a new project made from its
// answers (TSetupData::NewProject). The imports of the new project go through a tree importer
// of their own; afterwards the document gets `windowImporter` back. Entries of the .reg file
// that the project cannot hold are listed in an information box (or, when the import fails,
// with its error).
namespace WizardProject {

// Shows the wizard over `parent`. Cancel: false, nothing changed. Finish: the project is
// replaced, `projectReplaced` runs (also when an import then fails: what was built stays, and
// the error is thrown after it), and the result is true.
bool run(QWidget* parent, TSetupData& data, TNewProjectImporter* windowImporter,
         const std::function<void()>& projectReplaced);

} // namespace WizardProject
