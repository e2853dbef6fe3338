#pragma once
#include <string>

namespace lumora {

// The four service addresses used by several modules. They are functions,
// not fixed texts, because the base URLs are installation settings read at
// run time (core/net/service_config.h). Each returns "" (after one console
// line saying so) when its base URL is not configured. Never throw.
std::string OCR_API_URL();        // service base URL + "extract.php"
std::string DOC_AI_URL();         // service base URL + "ridu_lumora.php"
std::string NEWS_API_BASE_URL();  // news base URL + "live_news.php"
std::string TRANSLATE_API_URL();  // service base URL + "translate.php"

}  // namespace lumora
