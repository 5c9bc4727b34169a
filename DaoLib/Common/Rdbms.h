#pragma once
// The Rdbms layer as the data-access library uses it. (Included from here so
// that RdbmsLib's MetadataRepository.h is never confused with the repository
// header of this library's Repository folder.)
#include "RdbmsLib/Environment.h"
#include "RdbmsLib/ExceptionBase.h"
#include "RdbmsLib/IConnection.h"
#include "RdbmsLib/IEnvironment.h"
#include "RdbmsLib/IStatement.h"
#include "RdbmsLib/RepositorySettings.h"
