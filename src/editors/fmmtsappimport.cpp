/*
 * Offers the machine's COM+ application names in a list and returns the one the user picked.
 * Choose builds the dialog from the names, runs it and, on OK, reports the chosen name. checkInput
 * refuses OK while nothing is selected, and a double-click hands over to tryAccept.
 */
#include "fmmtsappimport.h"

#include "base/errors.h"
#include "dialogrunner.h"
#include "platform/complus.h"
#include "project/setupdata.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TfmMTSAppImport::TfmMTSAppImport(TSetupData& data, const QStringList& names, QWidget* parent)
    : TfmBasicDialog(data, parent) {
    setObjectName(QStringLiteral("fmMTSAppImport"));
    setWindowTitle(QStringLiteral("导入COM+应用程序"));
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(body());
    m_list->setObjectName(QStringLiteral("ListBoxApp"));
    m_list->setMinimumSize(300, 220);
    m_list->addItems(names);
    layout->addWidget(m_list);
    if (names.isEmpty()) {
        // Adapts the setup data's text lookup to the TTextLookup shape that missingMessage takes;
        // it captures data by reference and is used only inside this constructor.
        const TTextLookup lookup = [&data](const QString& key, const QString& def) {
            return data.GetText(key, def);
        };
        auto* none = new QLabel(TComPlusCatalog::missingMessage(lookup), body());
        none->setObjectName(QStringLiteral("LabelNoCatalog"));
        none->setWordWrap(true);
        none->setMaximumWidth(300);
        layout->addWidget(none);
    }
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { tryAccept(); });
    finishCreate();
}

void TfmMTSAppImport::SetChosen(const QString& name) {
    // Matching is exact and case-sensitive; with no match the current item is cleared, so Chosen
    // returns empty until the user picks a row.
    const auto found = m_list->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_list->setCurrentItem(found.isEmpty() ? nullptr : found.first());
}

QString TfmMTSAppImport::Chosen() const {
    const QListWidgetItem* item = m_list->currentItem();
    // The current item counts only while it is also selected, so a deselected row yields an empty
    // name.
    return item && item->isSelected() ? item->text() : QString();
}

void TfmMTSAppImport::checkInput() {
    if (Chosen().isEmpty())
        throw EVexorError(QStringLiteral("请先选择应用程序"));
}

bool TfmMTSAppImport::Choose(QWidget* parent, TSetupData& data, const QStringList& names,
                             QString& chosen) {
    TfmMTSAppImport dialog(data, names, parent);
    if (!Editors::RunDialog(dialog))
        return false;
    chosen = dialog.Chosen();
    return true;
}
