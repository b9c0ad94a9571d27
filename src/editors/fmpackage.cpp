/*
 * Shows the current row of the setup's Packages table for editing: a name and three flags, bound
 * to the table through the dialog's DataSource rather than copied by hand. checkInput rejects a
 * blank name.
 */
#include "fmpackage.h"

#include "base/errors.h"
#include "datasource.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TfmPackage::TfmPackage(TSetupData& data, QWidget* parent) : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmPackage"));
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);

    auto* label = new QLabel(QStringLiteral("名称"), body());
    label->setObjectName(QStringLiteral("LabelName"));
    auto* name = new QLineEdit(body());
    name->setObjectName(QStringLiteral("RzDBEdit1"));
    name->setMinimumWidth(220);
    grid->addWidget(label, 0, 0);
    grid->addWidget(name, 0, 1);

    auto* visible = new QCheckBox(QStringLiteral("可视"), body());
    visible->setObjectName(QStringLiteral("RzDBCheckBox1"));
    auto* byDefault = new QCheckBox(QStringLiteral("默认选择"), body());
    byDefault->setObjectName(QStringLiteral("RzDBCheckBox2"));
    auto* customizable = new QCheckBox(QStringLiteral("可选项目"), body());
    customizable->setObjectName(QStringLiteral("RzDBCheckBox3"));
    grid->addWidget(visible, 1, 1);
    grid->addWidget(byDefault, 2, 1);
    grid->addWidget(customizable, 3, 1);

    // The data set must be set before the bind calls, because each of them ties a widget to a
    // field of this table.
    DataSource()->setDataSet(data.Packages());
    DataSource()->bindText(name, TableField::Name);
    DataSource()->bindCheck(visible, TableField::Visible);
    DataSource()->bindCheck(byDefault, TableField::Default);
    DataSource()->bindCheck(customizable, TableField::Customizable);
    finishCreate();
}

void TfmPackage::checkInput() {
    // Checks the Name field held by the Packages table, not the line edit, so it sees the value as
    // the binding keeps it; a name made of spaces is refused.
    if (SetupData().Packages()->asString(TableField::Name).trimmed().isEmpty())
        throw EVexorError(text(QStringLiteral("BlankNameError"), QStringLiteral("名称不能为空")));
}
