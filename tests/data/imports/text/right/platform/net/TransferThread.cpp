#include <curl/curl.h>
#include <sys/syscall.h>
#include <unistd.h>
// syscall(SYS_openat, ...) in a comment is no call.
long Thread() { return syscall(SYS_gettid); }
const char *kRead = "SELECT attached FROM t"; // a column, not ATTACH
void Cookies(CURL *easy) { curl_easy_setopt(easy, CURLOPT_COOKIEFILE, ""); }
void Trust(CURL *easy, const std::string &authorities) { curl_easy_setopt(easy, CURLOPT_CAINFO, authorities.c_str()); }
