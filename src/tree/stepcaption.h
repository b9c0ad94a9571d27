#pragma once

#include <QString>

class TSetupData;
class TSetupObject;

// Names of undo steps, as the Edit menu shows them after "撤销" / "重做": an action, the kind of
// the object and its name ("删除文件夹 bin"), through the dictionary.
namespace StepCaption {

// A menu text without its accelerator ("(&D)", "&") and trailing dots.
QString plain(const QString& menuText);
// The kind of an object type ("文件夹"); empty for types without one.
QString kind(const TSetupData& data, int objectType);
// "<ACTION><KIND> <NAME>" of the object (its caption; its kind from its object type).
QString of(const TSetupData& data, const QString& action, TSetupObject* object);
// "<ACTION><KIND> <NAME>" of plain texts.
QString named(const TSetupData& data, const QString& action, const QString& kind,
              const QString& name);
// "<ACTION> <COUNT> 项" for several objects.
QString ofCount(const TSetupData& data, const QString& action, int count);
// The dictionary text `key` (default `def`) as an action.
QString action(const TSetupData& data, const char* key, const char* def);

} // namespace StepCaption
