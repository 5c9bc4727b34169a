// CVqlMetaCom's template engine client.
#include "CommonLib/MetaSession.h"
#include "MetaAccess/TemplateClientSupport.h"
#include "MetaAccess/VqlMetaCom.h"

namespace Orvalin {

std::unique_ptr<TemplateEngine::ClientSupport>& CVqlMetaCom::GetTemplateClient()
{
    if (!templateClient)
        templateClient = std::make_unique<TemplateEngine::ClientSupport>(3, MetaVqUser());
    return templateClient;
}

}  // namespace Orvalin
