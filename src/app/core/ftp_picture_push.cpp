/*
 * Connects the inner FTP push to this object, which gives it the core's account and log.
 */
#include "app/core/ftp_picture_push.h"

namespace shutterhand {

FtpPicturePush::FtpPicturePush(ApplicationCore& core, FtpUploadSettings settings, int capacity)
    : m_core(core)
    , m_push(*this, std::move(settings), capacity)
{ }

}  // namespace shutterhand
