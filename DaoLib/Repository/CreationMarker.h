#pragma once
// The mark of a repository whose creation began and has not finished: the
// table vq_meta_unfinished. "repository create" makes it before anything
// else and drops it as its very last step, so that a creation stopped at any
// point (the process killed, the command cancelled, the connection lost)
// leaves a repository every command recognises as unfinished.
#include <cstdint>
#include <memory>
#include <string>

namespace Orvalin::Rdbms {
class IStatement;
}  // namespace Orvalin::Rdbms

namespace Orvalin::KelCli {

class KelCliDaoFactory;

inline constexpr const wchar_t* CreationMarkerTable = L"vq_meta_unfinished";

// Whether the marker table is in the repository's schema (the schema prefix
// without its dot), as the RDBMS's catalogue lists it. Database errors leave
// as exceptions.
bool IsCreationUnfinished(KelCliDaoFactory& factory, const std::shared_ptr<Rdbms::IStatement>& statement,
                          const std::wstring& schemaPrefix);

// The one error of every command that finds the mark: "The metadata
// repository at the DSN <description> is unfinished: its creation did not
// complete. Run "repository create" to finish it."
std::string UnfinishedRepositoryMessage(const std::wstring& description);

// A repository creation of this process has begun or ended: every connected
// repository looks again for the mark before it is next used.
void NoteRepositoryCreationRan();

// How many times NoteRepositoryCreationRan was called.
std::uint64_t RepositoryCreationRuns();

}  // namespace Orvalin::KelCli
