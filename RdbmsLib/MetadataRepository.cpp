/*
 * Builds the repository description, creating its environment along with it.
 */
#include "RdbmsLib/MetadataRepository.h"

namespace Orvalin::Rdbms {

// poolCapacity goes only to the environment and is not kept here. The strings are taken by value
// and moved into the members, which are initialised in declaration order, environment first.
MetadataRepository::MetadataRepository(int rdbmsType, std::wstring dsn, std::wstring userName, std::wstring password,
                                       std::wstring tablePrefix, std::wstring secondPrefix,
                                       std::wstring statementTerminator, int architecture,
                                       std::uint64_t poolCapacity)
    : environment_(Environment::Create(poolCapacity)), rdbmsType_(rdbmsType), dsn_(std::move(dsn)),
      userName_(std::move(userName)), password_(std::move(password)), tablePrefix_(std::move(tablePrefix)),
      secondPrefix_(std::move(secondPrefix)), statementTerminator_(std::move(statementTerminator)),
      architecture_(architecture) {}

}  // namespace Orvalin::Rdbms
