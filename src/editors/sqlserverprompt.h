#pragma once

#include "platform/sqlserver.h"

#include <optional>

class QWidget;
class TSetupData;

// The way to this machine's SQL Server from the user interface: the connection of the settings
// with the password given earlier in this run of the program or kept by the desktop's secret
// store, or asked for now (and then kept for the rest of the run and in the secret store where
// one runs; never written to a file of ours).
namespace SqlServerPrompt {

// The connection with its password; nullopt when the user cancels the question. A login of the
// operating system needs no password.
std::optional<TSqlConnection> connection(QWidget* parent, const TSqlConnection& settings,
                                         const TSetupData& data);
// Opens the settings' server when called; throws the SQLServerNoPassword message when the
// user cancels the password question, the driver's message when the server cannot be reached.
TSqlServerFactory factory(QWidget* parent, TSetupData& data);
// After a failed login: the password is asked for again next time (forgotten for the session and
// removed from the secret store).
void forget(const TSqlConnection& connection);

} // namespace SqlServerPrompt
