#pragma once
// The repository access the options tree saves through: the command that
// loads or saves options implements it over its repository connection, and
// every SaveToRepository of a group or section is handed the same one. The
// getters of the option tables join it as the groups that write them arrive.
namespace Orvalin::KelOptions {

class IDataAccessLayer {
public:
    virtual ~IDataAccessLayer() = default;

protected:
    IDataAccessLayer() = default;
    IDataAccessLayer(const IDataAccessLayer&) = default;
    IDataAccessLayer& operator=(const IDataAccessLayer&) = default;
};

}  // namespace Orvalin::KelOptions
