/*
 * Hands the configured app id, the callback object and the developer key to the attribution
 * service, the first time one of these objects wakes in a run. Configure has to come before Awake,
 * because the settings are passed on only that once.
 */
#include "game/services/AttributionStarter.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/core/Utf8.h"
#include "engine/services/AttributionService.h"

namespace ht {

bool AttributionStarter::started = false;

void AttributionStarter::Configure(const Properties& p) {
  appId = p.GetString("appId", appId);
  callbackObject = p.GetString("callbackObject", callbackObject);
}

void AttributionStarter::Awake() {
  // Once a run: the splash can be shown again only by a new launch, but be sure.
  if (started) return;
  // Set before the service is looked up, so a run without a service logs that once and does not
  // try again.
  started = true;
  const char* key = std::getenv(kKeyVariable);
  AttributionService* service = Runtime::Current().GetService<AttributionService>();
  if (!service) {
    Log::Info("attribution: no service here; app " + QuotedText(appId) + " not reported");
    return;
  }
  // getenv returns null for an unset variable; the service then gets an empty key and is started
  // all the same.
  service->SetDeveloperKey(key ? key : "");
  service->SetAppId(appId);
  service->Init(callbackObject);
  Log::Info("attribution: started for app " + QuotedText(appId) + ", answers to " +
            QuotedText(callbackObject) + (key && *key ? "" : " (no developer key set)"));
}

}  // namespace ht
