#pragma once
// A thin wrapper of one non-blocking IPv4 TCP descriptor. Every poll uses a zero time-out: no
// call here ever blocks the frame.

#include "GameLib/GameNet/socket/MLClientInetAddress.h"
#include "GameLib/GameNet/socket/SocketStatus.h"

class MLClientScoket {
public:
    MLClientScoket() = default;
    ~MLClientScoket();
    MLClientScoket(const MLClientScoket&) = delete;
    MLClientScoket& operator=(const MLClientScoket&) = delete;

    void setAddress(const MLClientInetAddress& address) { m_address = address; }
    const MLClientInetAddress& getAddress() const { return m_address; }
    int getDescriptor() const { return m_descriptor; }

    // Opens the descriptor: IPv4 stream socket, non-blocking, TCP no-delay.
    bool sockInit();
    // Starts connecting to the address; true when connected at once or in progress.
    bool sockConnect();
    // SocketStatusClosed (no descriptor), Connecting, Connected or ConnectFailed.
    SocketStatus sockIsConnected();
    // Zero-time-out poll for readability (true) or writability (false).
    bool sockIsSocketVaild(bool read);
    int sockRead(char* buffer, int size);
    int sockWrite(const char* data, int size);
    void sockDisconnect();
    void sockClose();

private:
    int m_descriptor { -1 };
    MLClientInetAddress m_address;
};
