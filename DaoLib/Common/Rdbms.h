#pragma once
// The Rdbms layer as the data-access library uses it. (Included from here so
// that RdbmsLib's MetadataRepository.h is never confused with the repository
// header of this library's Repository folder.)
#include "Environment.h"
#include "ExceptionBase.h"
#include "IConnection.h"
#include "IEnvironment.h"
#include "IStatement.h"
#include "MetadataRepository.h"
