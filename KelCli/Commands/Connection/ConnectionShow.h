#pragma once
// A stored connection read back into the values record that add and modify
// fill from options, with its targets and default templates.
#include "KelCli/Commands/Connection/ConnectionOperations.h"

namespace Orvalin::KelCli {

class IDataAccessLayer;

ConnectionShowRecord BuildConnectionShowRecord(IDataAccessLayer& layer, const Dao::DbcConnectTableRow& row,
                                               const RepositoryIdentity& repository);

// The information procedure, the default pre-load SQL and the six default
// templates, from the connection's "E" and "L" rows.
void ReadConnectionAttributeRows(ConnectionOptionValues& values, IDataAccessLayer& layer, std::int32_t key);

}  // namespace Orvalin::KelCli
