/*
 * Passes connect, disconnect and send requests down to MLClientNetDelegate and its callbacks up to
 * the sink, logging for timeouts, shuts and errors whether a sink was there to hear them.
 */
#include "GameLib/Kernel/network/CSocket.h"

#include "engine/core/Log.h"

int CSocket::connect(const char* ip, int port)
{
    disconnect();
    MLClientInetAddress address;
    address.setIp(ip);
    address.setPort(static_cast<unsigned short>(port));
    setInetAddress(address);
    MLClientNetDelegate::connect();
    return 0;
}

void CSocket::disconnect()
{
    // Without a live link the delegate is not called, so repeated calls do nothing more.
    if (isConnected())
        MLClientNetDelegate::disconnect();
}

int CSocket::send(const char* data, int size)
{
    // A negative size must stop here: cast to unsigned, -1 would ask for 4294967295 bytes.
    if (!isConnected() || size < 0)
        return -1;
    return MLClientNetDelegate::send(data, static_cast<unsigned int>(size)) ? 1 : -1;
}

void CSocket::onMessageReceived(char* data, unsigned int size)
{
    if (m_pSocketSink)
        m_pSocketSink->onSocketData(data, static_cast<int>(size));
}

void CSocket::onConnected()
{
    if (m_pSocketSink)
        m_pSocketSink->onSocketLink();
}

void CSocket::onConnectTimeout()
{
    engine::log_format(engine::LogLevel::Info, "CSocket::onConnectTimeout %s.", sinkText());
    if (m_pSocketSink)
        m_pSocketSink->onSocketTimeOut();
}

void CSocket::onDisconnected()
{
    engine::log_format(engine::LogLevel::Info, "CSocket::onDisconnected %s.", sinkText());
    if (m_pSocketSink)
        m_pSocketSink->onSocketShut();
}

void CSocket::onExceptionCaught(SocketStatus code)
{
    engine::log_format(engine::LogLevel::Info, "CSocket::onSocketError %s.", sinkText());
    if (m_pSocketSink)
        m_pSocketSink->onSocketError(code);
}
