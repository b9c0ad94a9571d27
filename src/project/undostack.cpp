/*
 * Records row changes from attached tables into steps and replays them for undo and redo. Tables
 * report through rowChanged and rowsReset, and beginStep/endStep gather those reports in m_open.
 * endStep then moves m_open onto m_steps at m_index. apply writes row images back with restoreRow
 * while m_applying hides those writes from the callbacks, and dropHistory empties everything once
 * the record no longer matches the tables.
 */
#include "undostack.h"

#include "memtable.h"

#include <algorithm>

TUndoStack::TUndoStack(QObject* parent) : QObject(parent) {}

// Only tables whose journal is still this stack are unhooked, so a table given another journal
// keeps it.
TUndoStack::~TUndoStack() {
    for (TMemTable* t : m_tables)
        if (t->journal() == this)
            t->setJournal(nullptr);
}

void TUndoStack::attach(TMemTable* table) {
    if (!table || std::find(m_tables.begin(), m_tables.end(), table) != m_tables.end())
        return;
    table->setJournal(this);
    m_tables.push_back(table);
}

void TUndoStack::detach(TMemTable* table) {
    const auto it = std::find(m_tables.begin(), m_tables.end(), table);
    if (it == m_tables.end())
        return;
    if (table->journal() == this)
        table->setJournal(nullptr);
    m_tables.erase(it);
    // Recorded steps point at the detached table, so the whole history is dropped rather than
    // replayed into it.
    dropHistory();
}

void TUndoStack::setDocumentState(StateReader read, StateWriter write) {
    m_readState = std::move(read);
    m_writeState = std::move(write);
}

void TUndoStack::beginStep(const QString& caption) {
    // Only the outermost beginStep resets the open step and reads the state; a nested call only
    // supplies the caption when none is set yet.
    if (m_depth++ == 0) {
        m_open = Step();
        m_openBroken = false;
        m_openState = m_readState ? m_readState() : QVariant();
    }
    if (m_open.caption.isEmpty())
        m_open.caption = caption;
}

void TUndoStack::endStep() {
    if (m_depth == 0 || --m_depth > 0)
        return;
    Step step = std::move(m_open);
    m_open = Step();
    if (m_readState) {
        QVariant now = m_readState();
        if (now != m_openState) {
            step.hasState = true;
            step.stateBefore = std::move(m_openState);
            step.stateAfter = std::move(now);
        }
    }
    m_openState = QVariant();
    // A step broken by dropHistory while it was open, or one with neither row nor state changes,
    // is discarded.
    if (m_openBroken || (step.changes.empty() && !step.hasState)) {
        m_openBroken = false;
        return;
    }
    // Recording after an undo cuts off the redo tail; a clean index inside that tail can no longer
    // be reached, so it becomes -1.
    m_steps.erase(m_steps.begin() + m_index, m_steps.end());
    if (m_clean > m_index)
        m_clean = -1;
    m_steps.push_back(std::move(step));
    ++m_index;
    // At Limit + 1 steps the oldest goes and every position shifts down by one; a clean index of 0
    // pointed before the dropped step, so it becomes -1.
    if (count() > Limit) {
        m_steps.erase(m_steps.begin());
        --m_index;
        m_clean = m_clean > 0 ? m_clean - 1 : -1;
    }
    emit changed();
}

QString TUndoStack::undoCaption() const {
    return canUndo() ? m_steps[size_t(m_index - 1)].caption : QString();
}

QString TUndoStack::redoCaption() const {
    return canRedo() ? m_steps[size_t(m_index)].caption : QString();
}

void TUndoStack::apply(const Step& step, bool forward) {
    m_applying = true;
    try {
        if (forward) {
            for (const Change& c : step.changes)
                c.table->restoreRow(c.seq, c.after ? &*c.after : nullptr);
        } else {
            // Before images go back newest first, so a row changed twice in one step ends at its
            // first before image.
            for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it)
                it->table->restoreRow(it->seq, it->before ? &*it->before : nullptr);
        }
        if (step.hasState && m_writeState)
            m_writeState(forward ? step.stateAfter : step.stateBefore);
    } catch (...) {
        m_applying = false;
        dropHistory();
        throw;
    }
    m_applying = false;
}

void TUndoStack::undo() {
    if (!canUndo())
        return;
    --m_index;
    apply(m_steps[size_t(m_index)], false);
    emit changed();
}

void TUndoStack::redo() {
    if (!canRedo())
        return;
    apply(m_steps[size_t(m_index)], true);
    ++m_index;
    emit changed();
}

void TUndoStack::setClean() {
    if (m_clean == m_index)
        return;
    m_clean = m_index;
    emit changed();
}

void TUndoStack::clear() {
    // A clean document stays clean at index 0; otherwise the saved state becomes unreachable.
    const int clean = isClean() ? 0 : -1;
    if (m_steps.empty() && m_index == 0 && m_clean == clean)
        return;
    m_steps.clear();
    m_index = 0;
    m_clean = clean;
    emit changed();
}

void TUndoStack::dropHistory() {
    // The tables no longer match the recorded images, nor the saved state until it is declared
    // again (setClean after a save or a load).
    m_open.changes.clear();
    // An open step is marked broken, so its endStep discards whatever it records after this point.
    m_openBroken = m_depth > 0;
    if (m_steps.empty() && m_index == 0 && m_clean == -1)
        return;
    m_steps.clear();
    m_index = 0;
    m_clean = -1;
    emit changed();
}

qint64 TUndoStack::memoryUsed() const {
    // Counts vector capacity plus two bytes per UTF-16 unit of string values; other heap data of
    // variants is not counted.
    auto imageBytes = [](const std::optional<std::vector<QVariant>>& image) -> qint64 {
        if (!image)
            return 0;
        qint64 n = qint64(image->capacity() * sizeof(QVariant));
        for (const QVariant& v : *image)
            if (v.typeId() == QMetaType::QString)
                n += qint64(v.toString().capacity()) * 2;
        return n;
    };
    qint64 total = 0;
    for (const Step& s : m_steps) {
        total += qint64(s.changes.capacity() * sizeof(Change));
        for (const Change& c : s.changes)
            total += imageBytes(c.before) + imageBytes(c.after);
    }
    return total;
}

void TUndoStack::rowChanged(TMemTable& table, const TRowImage* before, const TRowImage* after) {
    if (m_applying)
        return;
    if (m_depth == 0) {
        // A change outside any step: the history no longer leads back to a known state.
        dropHistory();
        return;
    }
    Change c;
    c.table = &table;
    // An insert has only an after image and a delete only a before image; seq comes from whichever
    // image exists.
    c.seq = before ? before->seq : after->seq;
    if (before)
        c.before = before->values;
    if (after)
        c.after = after->values;
    m_open.changes.push_back(std::move(c));
}

void TUndoStack::rowsReset(TMemTable&) {
    if (m_applying)
        return;
    dropHistory();
}
