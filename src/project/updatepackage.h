#pragma once

#include <functional>

class TSetupData;

// The update package of the open project: a new, empty project with the open project's
// identity (PROJECT_ID, company, product, the support texts, the installation path), marked as
// a patch (IsPatch), for what an update of the installed product must add.
namespace UpdatePackage {

// Fails with UpdateOfUpdate when the project is itself an update package, and with
// UpdateOfNonUninstall when it cannot be uninstalled. Reading the two parameters writes their
// default lines into a project that lacks them.
void check(TSetupData& data);

// check(), then keeps the identity, runs `newBlankProject` (the blank project command, which
// leaves the project unmodified) and writes the identity back with IsPatch true, which marks
// the project modified. When `newBlankProject` fails after replacing the project the identity is
// still written back, then the failure is passed on.
void create(TSetupData& data, const std::function<void()>& newBlankProject);

} // namespace UpdatePackage
