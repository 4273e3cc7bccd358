/*
 * Thin wrappers that pass a caller's path to a raw system call or a curl option, beside two SQL
 * texts that take their file name as bound parameter ?1.
 */
#include <curl/curl.h>
#include <sys/syscall.h>
#include <unistd.h>
long Open(const char *path) { return syscall(SYS_openat, -100, path, 0); }
long Remove(const char *path) { return syscall(SYS_unlink, path); }
const char *kAttach = "ATTACH DATABASE ?1 AS other";
const char *kCopy = "VACUUM INTO ?1";
void Keep(CURL *easy, const char *path) { curl_easy_setopt(easy, CURLOPT_COOKIEJAR, path); }
void Trust(CURL *easy, const char *path) { curl_easy_setopt(easy, CURLOPT_CAINFO, path); }
