#pragma once
// "repository validate": compares the repository of the login options with
// the definition files and reports what an upgrade would change.
#include <string>

#include "KelCli/Framework/Command.h"
#include "KelCli/Output/IOutput.h"

namespace Orvalin::KelCli {

struct ValidateState;

class MetadataRepositoryValidateCommand : public Command {
public:
    MetadataRepositoryValidateCommand(const CommandRow& row, ExecutionContext& context);
    RunResult Run(bool exitOnError) override;

private:
    std::wstring m_outputFile;
    bool m_rebuildIndexes = false;
};

// The four record sets of a validation: the results and the three column
// maps.
void WriteValidateState(IOutputBatch& batch, const ValidateState& state);

}  // namespace Orvalin::KelCli
