/*
 * Turns the open project into an update package. After the checks pass, it saves the identity
 * parameters, runs the blank project command and writes the parameters back, marked as a patch.
 */
#include "updatepackage.h"

#include "base/errors.h"
#include "setupdata.h"

#include <QList>
#include <QString>

#include <exception>
#include <utility>

namespace UpdatePackage {

void check(TSetupData& data) {
    if (data.IsPatch())
        throw EVexorError(data.GetText(QStringLiteral("UpdateOfUpdate"),
                                       QString::fromUtf8("不能创建升级包的升级包")));
    if (!data.Uninstall())
        throw EVexorError(data.GetText(QStringLiteral("UpdateOfNonUninstall"),
                                       QString::fromUtf8("不能反安装的项目，不能创建升级包")));
}

void create(TSetupData& data, const std::function<void()>& newBlankProject) {
    check(data);
    // Written back in this order.
    static const char* const kKept[] = {"PROJECT_ID", "CompanyName", "ProductName", "Publisher",
                                        "HelpLink",   "Contact",     "Readme",      "Support",
                                        "Update",     "Comments",    "InstallPath"};
    // Values are read before newBlankProject replaces the project data, and kept in a list so they
    // go back in kKept order.
    QList<std::pair<QString, QString>> kept;
    for (const char* name : kKept) {
        const QString key = QString::fromLatin1(name);
        kept.append({key, data.Param(key)});
    }

    // A failure is held so that the identity is still written back before the failure is rethrown.
    std::exception_ptr failure;
    try {
        newBlankProject();
    } catch (...) {
        failure = std::current_exception();
    }

    for (const auto& [key, value] : kept) {
        if (key == QLatin1String("ProductName"))
            data.SetProductName(value); // tells the window about the name
        else
            data.SetParam(key, value);
    }
    // Set after the parameters are restored, so the patch and modified flags override what the
    // blank project command left.
    data.SetIsPatch(true);
    data.SetModified(true);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace UpdatePackage
