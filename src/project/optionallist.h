#pragma once

#include <QString>

class TSetupData;

// The optional items of the project as the setup component's settings dialog receives them: one
// line per cdOptionals row, in table order, each ended by CR LF:
//   "ID=<id>#13#10Caption=<caption>[#13#10Type=<type>[#13#10package_id=<id>]]"
// where "#13#10" stands literally (six characters). Type and package id follow only when the
// row's object exists; packages carry no package id, and a command that runs after installation
// adds "#13#10IsFinishCommand=Y". Switches the filters of the tables it reads off.
QString GetOptionalList(TSetupData& data);
