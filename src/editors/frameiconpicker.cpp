/*
 * Adds a third grid row to the file picker listing the icons of the target file, numbered from 0;
 * the list is rebuilt after SetTarget and after each user change of target through the
 * targetChangedByUser hook, so it is current before TargetChanged listeners run.
 */
#include "frameiconpicker.h"

#include "base/errors.h"
#include "build/iconhandler.h"
#include "iconcombobox.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

TFrameIconPicker::TFrameIconPicker(QWidget* parent) : TFrameFilePicker(parent) {
    setObjectName(QStringLiteral("FrameIconPicker"));
    m_labelIcon = new QLabel(QStringLiteral("图标"), this);
    m_labelIcon->setObjectName(QStringLiteral("LabelIcon"));
    m_comboIcon = new TIconComboBox(this);
    m_comboIcon->setObjectName(QStringLiteral("ComboIcon"));
    // The base constructor installed a QGridLayout on the frame; row 2 lies below its position and
    // target rows.
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->addWidget(m_labelIcon, 2, 0);
    grid->addWidget(m_comboIcon, 2, 1, Qt::AlignLeft);
    m_comboIcon->setMinimumWidth(60);
}

void TFrameIconPicker::SetTarget(int id) {
    TFrameFilePicker::SetTarget(id);
    rebuildIcons();
}

void TFrameIconPicker::targetChangedByUser() {
    rebuildIcons();
}

void TFrameIconPicker::rebuildIcons() {
    const int target = GetTarget();
    // These checks return before clearing, so for no target, an other location, an unknown file
    // row or an empty file name the previous icons stay listed.
    if (target < 0 || !SetupData())
        return;
    const TRowRef file = SetupData()->Files()->rowById(target);
    if (!file)
        return;
    const QString fileName = file.asString(TableField::FileName);
    if (fileName.isEmpty())
        return;
    m_images.clear();
    m_comboIcon->clear();
    // A file that cannot be read (missing, not an executable or icon file) has no icons.
    TIconHandler handler;
    try {
        handler.LoadFromFile(fileName);
        // One entry per icon group, its text the group's index, so item numbers match
        // GetIconIndex.
        for (int i = 0; i < handler.Groups().size(); ++i) {
            const QIcon icon = handler.groupIcon(i);
            m_images.append(icon);
            m_comboIcon->addItem(icon, QString::number(i));
        }
    } catch (const EVexorError&) {
    }
    m_comboIcon->setCurrentIndex(m_images.isEmpty() ? -1 : 0);
}

int TFrameIconPicker::GetIconIndex() const {
    return m_comboIcon->currentIndex();
}

void TFrameIconPicker::SetIconIndex(int index) {
    m_comboIcon->setCurrentIndex(index >= 0 && index < m_comboIcon->count() ? index : -1);
}
