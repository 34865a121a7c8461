/*
 * Links the captures of one thread into a stack through m_outer: construction pushes onto
 * t_capture and destruction pops, so captures must end in reverse order.
 */
#include "ZRK_ReportCapture.h"

namespace
{
thread_local ZRK_ReportCapture* t_capture = nullptr;
} // namespace

ZRK_ReportCapture::ZRK_ReportCapture(uint32_t minLevel) : m_minLevel(minLevel), m_outer(t_capture)
{
    t_capture = this;
}

ZRK_ReportCapture::~ZRK_ReportCapture()
{
    t_capture = m_outer;
}

void ZRK_ReportCapture::Offer(uint32_t level, const std::string& text)
{
    ZRK_ReportCapture* capture = t_capture;
    if (capture && level >= capture->m_minLevel) capture->m_text = ZRK_UserText(text);
}
