#pragma once

#include <curl/curl.h>

#include <QByteArray>
#include <QList>

#include <memory>

namespace shutterhand {

// libcurl's process-wide set-up, done once before the first handle, from whichever thread comes first.
void ensureCurlGlobalInit();

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
// The owner of one easy handle. Cleaning it up closes the connection, which sends QUIT when the
// connection is still usable.
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

// A command list (QUOTE, POSTQUOTE) that stays alive as long as the handle may use it.
class CurlCommandList {
public:
    CurlCommandList() = default;
    explicit CurlCommandList(const QList<QByteArray>& commands);
    CurlCommandList(CurlCommandList&& other) noexcept;
    CurlCommandList& operator=(CurlCommandList&& other) noexcept;
    ~CurlCommandList();
    CurlCommandList(const CurlCommandList&) = delete;
    CurlCommandList& operator=(const CurlCommandList&) = delete;

    curl_slist* get() const { return m_list; }

private:
    curl_slist* m_list = nullptr;
};

}  // namespace shutterhand
