#pragma once

// Every group heading of a package, for the code that walks them all: files, commands, file
// types, registry, ODBC, runtimes, SQL Server databases and COM+.
#include "commandnodes.h"
#include "databasenodes.h"
#include "filetypenodes.h"
#include "mtsnodes.h"
#include "odbcnodes.h"
#include "registrynodes.h"
#include "runtimenodes.h"
#include "setupobject.h"
