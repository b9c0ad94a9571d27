#pragma once

#include <QString>
#include <QStringList>

struct TNewProjectAnswers;

// The parts of a wizard project that go through the project tree: importing the source folder
// into the application folder, the ODBC data sources and a .reg file.
class TNewProjectImporter {
public:
    virtual ~TNewProjectImporter() = default;
    virtual void importDirectory(int applicationFolderId, const TNewProjectAnswers& answers) = 0;
    virtual void importOdbcSources(const QStringList& sources) = 0;
    virtual void importRegFile(const QString& fileName) = 0;
};
