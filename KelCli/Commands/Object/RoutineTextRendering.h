#pragma once
// Routine generation renders its text through the template engine: one
// client of the engine per rendering, connected with the repository login of
// the meta session.
namespace Orvalin::KelCli {

// Registers the rendering with routine generation (Routine/RoutineTextGenerator.h).
// Nothing of the HTTP or JSON libraries runs before the first rendering.
void RegisterTemplateEngineRoutineText();

}  // namespace Orvalin::KelCli
