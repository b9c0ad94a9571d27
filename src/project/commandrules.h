#pragma once

#include <QList>
#include <QString>

#include <optional>

class TRulesListener;
class TSetupData;

// The values of a command row that the command dialog edits and a copy or move carries over.
struct TCommandValues {
    int targetId = -1; // a Files row, or <= 0 for a text target (the URL)
    int type = 0;      // the action: 0 open, 1 execute, ...
    QString url;
    bool hidden = false;
    QString params;
};

// A command row as the rules read it.
struct TCommandRow {
    int id = 0;
    int packageId = 0;
    int stage = 0; // ExecuteType: 0 after copying the files, 1 before installing, 2 after
                   // installing, 3 before uninstalling
    int sequence = 0;
    TCommandValues values;
};

// The rules of a package's commands on the Commands table: the commands of each execution stage
// in sequence order, appending at the end of a stage, copying and moving between the stages of
// one package, reordering inside a stage, and deleting (with the command's Optionals row).
// Reads never move a table's cursor; rows that no longer exist make an operation do nothing.
class TCommandRules {
public:
    explicit TCommandRules(TSetupData& data, TRulesListener* listener = nullptr);

    // Ids of the stage's commands in execution order.
    QList<int> stageCommands(int packageId, int stage) const;
    std::optional<TCommandRow> command(int id) const;

    // Appends a command at the end of the stage (sequence = commands in the stage + 1). id -1
    // takes a fresh id. Returns the row's id; 0 when the project has no Commands table.
    int appendCommand(int packageId, int stage, const TCommandValues& values, int id = -1);
    // Stores the dialog's values in the row; false when it does not exist.
    bool updateCommand(int id, const TCommandValues& values);
    // Deletes the row and its Optionals row (listener: rowRemoved(Command)).
    void deleteCommand(int id);
    // Deletes every command of the package one by one and clears the package's Commands flag.
    void deleteCommandsHeading(int packageId);

    // Only within the command's own package: the copy goes to the end of `stage`. Returns the
    // new id, 0 when nothing was copied.
    int copyCommand(int id, int packageId, int stage);
    // Only within the command's own package: the command keeps its id and goes to the end of
    // `stage` (which may be its own). False when nothing moved.
    bool moveCommand(int id, int packageId, int stage);
    // Command `id` takes the place of `targetId` (same package and stage); the commands in
    // between shift by one. False when nothing changed (a missing row, another stage, the same
    // place).
    bool moveBefore(int id, int targetId);

    // The action a file dropped on a stage gets: execute (1) for a file whose extension is
    // exactly ".exe" (letter case counts), open (0) otherwise.
    static int actionForFile(const QString& fileName);
    // A cut file pasted on a stage: a command running it at the end of the stage. Returns the
    // new id, 0 when the file does not exist.
    int addFileCommand(int fileId, int packageId, int stage);
    // Whether a clipboard entry (object type and id) can be pasted on a stage of the package:
    // a command of the package or a file of the package.
    bool acceptsEntry(int packageId, int objectType, int id) const;

private:
    TSetupData& m_data;
    TRulesListener* m_listener;
};
