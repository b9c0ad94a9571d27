#pragma once

// The project the Wine suites start from.

#include "project/newprojectanswers.h"
#include "project/setupdata.h"

#include <QString>

namespace InstallTest {

// A new project of the company "Vexor Test", version 1.0, built with the default setup component.
inline void newDefaultProject(TSetupData& data, const QString& product) {
    TNewProjectAnswers answers;
    answers.companyName = QStringLiteral("Vexor Test");
    answers.productName = product;
    answers.version = QStringLiteral("1.0");
    data.NewProject(answers, false);
    data.SetSetupClassName(QStringLiteral("VexorSetup.Default"));
}

} // namespace InstallTest
