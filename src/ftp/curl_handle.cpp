/*
 * Runs libcurl's global set-up once per process and owns a command list (curl_slist) that is
 * move-only and freed when its owner goes.
 */
#include "ftp/curl_handle.h"

#include <mutex>
#include <utility>

namespace shutterhand {

void ensureCurlGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlCommandList::CurlCommandList(const QList<QByteArray>& commands)
{
    for (const QByteArray& command : commands) {
        // A null result leaves the old list untouched, so m_list only takes the longer list when
        // the append succeeds.
        curl_slist* longer = curl_slist_append(m_list, command.constData());
        if (!longer)
            throw std::bad_alloc();
        m_list = longer;
    }
}

CurlCommandList::CurlCommandList(CurlCommandList&& other) noexcept
    : m_list(std::exchange(other.m_list, nullptr))
{ }

CurlCommandList& CurlCommandList::operator=(CurlCommandList&& other) noexcept
{
    // Swapping hands the old list to other, whose destructor frees it.
    std::swap(m_list, other.m_list);
    return *this;
}

CurlCommandList::~CurlCommandList() { curl_slist_free_all(m_list); }

}  // namespace shutterhand
