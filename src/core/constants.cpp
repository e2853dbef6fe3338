/*
 * Builds each address anew on every call from a fixed script name and the configured service or
 * news base URL.
 */
#include "core/constants.h"

#include "core/net/service_config.h"

namespace lumora {

std::string OCR_API_URL() {
    return net::service_endpoint("extract.php");
}
std::string DOC_AI_URL() {
    return net::service_endpoint("ridu_lumora.php");
}
std::string NEWS_API_BASE_URL() {
    return net::news_endpoint("live_news.php");
}
std::string TRANSLATE_API_URL() {
    return net::service_endpoint("translate.php");
}

}  // namespace lumora
