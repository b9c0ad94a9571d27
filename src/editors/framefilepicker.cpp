/*
 * Builds a picker from two combo boxes: ComboPosition drops down a tree of positions (a package's
 * files heading with its folders nested below, and optionally an other-locations entry), and
 * ComboTarget lists what the chosen position holds or takes typed text. SetTarget rebuilds the
 * tree from the setup data, maps a stored id back to a position and a target, and selects both;
 * GetTarget maps the selection back to an id, -2 or -1. Signal blockers and the m_filling flag
 * keep filling and selecting from being reported, so only user picks and typing reach
 * targetChangedByUser and TargetChanged.
 */
#include "framefilepicker.h"

#include "editorimages.h"
#include "project/tablefields.h"

#include "gui/bytelimitvalidator.h"
#include "project/folderrules.h"
#include "project/memtable.h"
#include "project/pathtext.h"
#include "project/setupdata.h"
#include "project/specialfolders.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// What a position entry stands for: its kind and the id of its package or folder.
constexpr int kKindRole = Qt::UserRole;
// Kind and id are stored under two consecutive user roles of column 0, where kindOf and idOf read
// them back.
constexpr int kIdRole = Qt::UserRole + 1;

// A position entry under `parent` (a picker entry, or the tree itself when null).
QTreeWidgetItem* addPosition(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text,
                             TFrameFilePicker::PositionKind kind, int id, const QIcon& icon) {
    auto* entry = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    entry->setText(0, text);
    entry->setIcon(0, icon);
    // The other-locations entry gets no data at all, so kindOf reads its kind as 0, that is
    // pkNone, and idOf reads its id as 0.
    if (kind != TFrameFilePicker::pkNone) {
        entry->setData(0, kKindRole, int(kind));
        entry->setData(0, kIdRole, id);
    }
    return entry;
}

// The folders below `parent` with their subfolders, by their stored display names.
void addFolders(QTreeWidget* tree, QTreeWidgetItem* parent,
                const QList<TFolderRules::TFolderEntry>& folders,
                const QHash<int, QList<TFolderRules::TFolderEntry>>& subfolders) {
    for (const TFolderRules::TFolderEntry& e : folders) {
        QTreeWidgetItem* entry = addPosition(
            tree, parent, e.displayName, TFrameFilePicker::pkFolder, e.id, EditorImages::folder());
        // Each folder's children come from the map by its id; a folder without subfolders gets an
        // empty list from value(), which ends the recursion.
        addFolders(tree, entry, subfolders.value(e.id), subfolders);
    }
}

// The extension of a stored path with its dot; empty when the name has none.
QString extensionOf(const QString& path) {
    const QString name = PathText::fileNameOf(path);
    // Only the last dot of the name counts: "setup.exe" gives ".exe", "data.tar.gz" gives ".gz",
    // and "README" gives an empty string.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

TFrameFilePicker::TFrameFilePicker(QWidget* parent) : TFrameBasic(parent) {
    setObjectName(QStringLiteral("FrameFilePicker"));

    m_labelPosition = new QLabel(QStringLiteral("位置"), this);
    m_labelPosition->setObjectName(QStringLiteral("LabelPosition"));
    m_labelTarget = new QLabel(QStringLiteral("目标"), this);
    m_labelTarget->setObjectName(QStringLiteral("LabelTarget"));

    m_comboPosition = new QComboBox(this);
    m_comboPosition->setObjectName(QStringLiteral("ComboPosition"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreePosition"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    // The user cannot fold entries inside the drop-down; fillPositions opens them all with
    // expandAll instead.
    m_tree->setItemsExpandable(false);
    m_tree->setColumnCount(1);
    // The drop-down shows the tree; the combo box shares its model.
    m_comboPosition->setModel(m_tree->model());
    m_comboPosition->setView(m_tree);
    m_comboPosition->setMinimumWidth(260);
    m_comboPosition->setMaxVisibleItems(16);

    m_comboTarget = new QComboBox(this);
    m_comboTarget->setObjectName(QStringLiteral("ComboTarget"));
    m_comboTarget->setMinimumWidth(260);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_labelPosition, 0, 0);
    grid->addWidget(m_comboPosition, 0, 1);
    grid->addWidget(m_labelTarget, 1, 0);
    grid->addWidget(m_comboTarget, 1, 1);
    grid->setColumnStretch(1, 1);

    // activated fires only for user picks, and its int counts rows under the box's root index,
    // which cannot name a nested folder, so the picked entry is read from the tree's current item
    // instead.
    connect(m_comboPosition, qOverload<int>(&QComboBox::activated), this, [this](int) {
        QTreeWidgetItem* picked = m_tree->currentItem();
        if (picked)
            ChoosePosition(picked);
    });
    connect(m_comboTarget, qOverload<int>(&QComboBox::activated), this,
            [this](int) { userChangedTarget(); });
}

TFrameFilePicker::~TFrameFilePicker() = default;

TFrameFilePicker::PositionKind TFrameFilePicker::kindOf(const QTreeWidgetItem* entry) {
    return entry ? PositionKind(entry->data(0, kKindRole).toInt()) : pkNone;
}

int TFrameFilePicker::idOf(const QTreeWidgetItem* entry) {
    return entry ? entry->data(0, kIdRole).toInt() : 0;
}

void TFrameFilePicker::fillPositions() {
    const QSignalBlocker blocker(m_comboPosition);
    // Cleared before m_tree->clear() deletes the entries, so m_position never points at a deleted
    // item.
    m_position = nullptr;
    m_tree->clear();
    // Without setup data or with an unknown package id the tree stays empty, and SetTarget then
    // selects no position.
    if (!m_data)
        return;
    if (!m_data->Packages()->rowById(m_packageId))
        return;

    // The files heading with the package's folders below it.
    QTreeWidgetItem* files = addPosition(
        m_tree, nullptr, m_data->GetText(QStringLiteral("Files"), QStringLiteral("文件")), pkFiles,
        m_packageId, EditorImages::filesHeading());
    const TFolderRules rules(*m_data);
    addFolders(m_tree, files, rules.topLevelFolders(m_packageId), rules.subfolderMap());

    if (m_showOther)
        addPosition(m_tree, nullptr,
                    m_data->GetText(QStringLiteral("Other"), QStringLiteral("其他")), pkNone, 0,
                    EditorImages::otherLocation());
    m_tree->expandAll();
}

void TFrameFilePicker::selectPosition(QTreeWidgetItem* entry) {
    const QSignalBlocker blocker(m_comboPosition);
    m_position = entry;
    if (!entry) {
        m_comboPosition->setCurrentIndex(-1);
        return;
    }
    const QModelIndex index = m_tree->indexFromItem(entry);
    // setCurrentIndex only addresses rows under the root index, so the root is moved to the
    // entry's parent, the row is selected, and the root is put back to the top so the drop-down
    // shows the whole tree again.
    m_comboPosition->setRootModelIndex(index.parent());
    m_comboPosition->setCurrentIndex(index.row());
    m_comboPosition->setRootModelIndex(QModelIndex());
    // The tree's current item must match, since the activation handler reads the pick from it.
    m_tree->setCurrentItem(entry);
}

void TFrameFilePicker::fillTargets() {
    const QSignalBlocker blocker(m_comboTarget);
    const PositionKind kind = kindOf(m_position);
    if (m_position && kind != pkNone) {
        m_comboTarget->setEditable(false);
        m_comboTarget->clear();
        // The files heading offers no targets, and neither does a folder without setup data: the
        // box is left empty and not editable.
        if (kind != pkFolder || !m_data)
            return;
        const int folderId = idOf(m_position);
        // Subfolders come first, in brackets, carrying their Folders id as item data, so GetTarget
        // returns a folder id for them.
        if (m_allowFolders) {
            for (const TRowRef& folder :
                 m_data->Folders()->rowsWhere(TableField::ParentId, folderId))
                m_comboTarget->addItem(QLatin1Char('[') + folder.asString(TableField::DisplayName) +
                                           QLatin1Char(']'),
                                       folder.asInteger(TableField::Id));
        }
        // Both sides are upper-cased and the file's extension is searched as a substring of the
        // whole list: with ".exe;.dll;.ico" a file "Tool.DLL" gives ".DLL", found in
        // ".EXE;.DLL;.ICO", and is offered, while "notes.txt" is skipped.
        const QString wanted = m_extensions.toUpper();
        for (const TRowRef& file : m_data->Files()->rowsWhere(TableField::FolderId, folderId)) {
            const QString path = file.asString(TableField::FileName);
            if (!wanted.isEmpty()) {
                const QString ext = extensionOf(path).toUpper();
                // Files without an extension are skipped whenever a filter is set.
                if (ext.isEmpty() || !wanted.contains(ext))
                    continue;
            }
            m_comboTarget->addItem(PathText::fileNameOf(path), file.asInteger(TableField::Id));
        }
        m_comboTarget->setCurrentIndex(-1);
        return;
    }
    // Other locations: a typed or picked text.
    m_comboTarget->setEditable(true);
    m_comboTarget->setInsertPolicy(QComboBox::NoInsert);
    m_comboTarget->clear();
    m_comboTarget->addItems(filePickerTargets());
    m_comboTarget->setCurrentIndex(-1);
    m_comboTarget->setEditText(QString());
    // The box's editor is new each time the box becomes editable.
    TByteLimitValidator::limit(m_comboTarget->lineEdit(), m_targetByteLimit);
    // textEdited fires only for typing, not for setEditText, so text the program puts in is not
    // reported; UniqueConnection keeps repeated fills of the same editor from connecting twice.
    connect(m_comboTarget->lineEdit(), &QLineEdit::textEdited, this,
            &TFrameFilePicker::userChangedTarget, Qt::UniqueConnection);
}

// The limit is kept for boxes made editable later and applied at once if the box is editable now.
void TFrameFilePicker::SetTargetByteLimit(int maxBytes) {
    m_targetByteLimit = maxBytes;
    if (m_comboTarget->isEditable())
        TByteLimitValidator::limit(m_comboTarget->lineEdit(), maxBytes);
}

void TFrameFilePicker::SetTarget(int id) {
    // m_filling stays set for the whole call, so userChangedTarget reports nothing while positions
    // and targets are rebuilt.
    m_filling = true;
    fillPositions();
    // The first top-level entry is the fallback position; it is null when the tree is empty.
    QTreeWidgetItem* first = m_tree->topLevelItemCount() > 0 ? m_tree->topLevelItem(0) : nullptr;

    // -2 selects the other-locations entry, or the first entry when SetShowOther is off and there
    // is none.
    if (id == -2) {
        QTreeWidgetItem* other = nullptr;
        for (int i = 0; i < m_tree->topLevelItemCount() && !other; ++i)
            if (kindOf(m_tree->topLevelItem(i)) == pkNone)
                other = m_tree->topLevelItem(i);
        selectPosition(other ? other : first);
        fillTargets();
    } else if (id == -1) {
        selectPosition(first);
        fillTargets();
    } else {
        int positionId = 0;
        bool found = false;
        if (m_data) {
            // A file's position is its folder, a folder's position is its parent folder; the id is
            // tried as a file first.
            if (const TRowRef file = m_data->Files()->rowById(id)) {
                positionId = file.asInteger(TableField::FolderId);
                found = true;
            } else if (const TRowRef folder = m_data->Folders()->rowById(id)) {
                positionId = folder.asInteger(TableField::ParentId);
                found = true;
            }
        }
        QTreeWidgetItem* position = nullptr;
        if (found) {
            // The first entry in tree order with a kind and the wanted id wins, nested entries
            // included. Example: file 57 in folder 12 selects the entry with id 12, then the
            // target item carrying 57.
            for (QTreeWidgetItemIterator it(m_tree); *it && !position; ++it)
                if (kindOf(*it) != pkNone && idOf(*it) == positionId)
                    position = *it;
        }
        // An id found nowhere, or whose position is not in the tree, falls back to the first entry
        // with no target.
        selectPosition(position ? position : first);
        fillTargets();
        if (position) {
            const QSignalBlocker blocker(m_comboTarget);
            // findData gives -1 when the id is not among the targets, for example a folder while
            // folders are not allowed or a file the extension filter left out, so no target is
            // selected.
            m_comboTarget->setCurrentIndex(m_comboTarget->findData(id));
        }
    }
    m_filling = false;
}

// -1 for no position, for the files heading and for a folder with nothing picked; -2 for the
// other-locations entry, whose text is read with TargetText; otherwise the picked item's id.
int TFrameFilePicker::GetTarget() const {
    if (!m_position)
        return -1;
    const PositionKind kind = kindOf(m_position);
    if (kind == pkNone)
        return -2;
    if (kind != pkFolder || m_comboTarget->currentIndex() < 0)
        return -1;
    return m_comboTarget->currentData().toInt();
}

QString TFrameFilePicker::TargetText() const {
    return m_comboTarget->currentText();
}

void TFrameFilePicker::SetTargetText(const QString& text) {
    const QSignalBlocker blocker(m_comboTarget);
    // An editable box takes the text as typed; a fixed list selects the item with that text, or
    // none when no item matches.
    if (m_comboTarget->isEditable())
        m_comboTarget->setEditText(text);
    else
        m_comboTarget->setCurrentIndex(m_comboTarget->findText(text));
}

void TFrameFilePicker::ChoosePosition(QTreeWidgetItem* entry) {
    // A new position empties the target box without counting as a target change.
    selectPosition(entry);
    fillTargets();
}

// The selection is made under a blocker and reported once, through userChangedTarget, so it counts
// as the user's change.
void TFrameFilePicker::ChooseTarget(int index) {
    {
        const QSignalBlocker blocker(m_comboTarget);
        m_comboTarget->setCurrentIndex(index);
    }
    userChangedTarget();
}

void TFrameFilePicker::userChangedTarget() {
    if (m_filling)
        return;
    // The hook runs before the signal, so a subclass's own state is up to date when listeners of
    // TargetChanged read it.
    targetChangedByUser();
    emit TargetChanged();
}
