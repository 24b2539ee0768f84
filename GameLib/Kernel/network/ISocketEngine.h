#pragma once
// The socket engine: one TCP connection turned into framed, enciphered messages.
//
// Outgoing: send(main, sub, payload) frames the message with TCP_Head, enciphers it and queues
// it on the socket. Incoming: bytes are collected across reads, cut into packets, checked,
// deciphered and delivered to the sink in arrival order; the server's heartbeat (0, 1) is
// answered with its own payload without reaching onEventTCPSocketRead.
//
// All calls and events happen on the main thread, inside the socket's per-frame pump (a local
// disconnect reports its shut event at once). A sink may send or disconnect from inside any event.

class ISocketEngineSink {
public:
    virtual ~ISocketEngineSink() = default;
    virtual bool onEventTCPSocketLink() = 0;
    // The connection was closed locally (also when the engine dropped a bad stream).
    virtual bool onEventTCPSocketShut() = 0;
    // 4: the attempt failed; 0: it timed out or a write failed; -1: a read failed or the peer
    // closed the connection.
    virtual bool onEventTCPSocketError(int errorCode) = 0;
    // `data` is valid during the call only. Returning false makes the engine drop the link.
    virtual bool onEventTCPSocketRead(int mainCmd, int subCmd, void* data, int dataSize) = 0;
    // A heartbeat arrived and was answered.
    virtual bool onEventTCPHeartTick() { return true; }
};

class ISocketEngine {
public:
    virtual ~ISocketEngine() = default;

    static ISocketEngine* create();
    // Ignores null.
    static void destory(ISocketEngine* engine);

    virtual void setSocketEngineSink(ISocketEngineSink* sink) = 0;
    // Starts a connection to a numeric IPv4 address; the outcome arrives as an event. True.
    virtual bool connect(const char* url, int port) = 0;
    // Resets the connection; a live link reports its shut event before this returns. True.
    virtual bool disconnect() = 0;
    // False when not connected or the payload cannot fit one packet; nothing is queued then.
    virtual bool send(int mainCmd, int subCmd, void* data, int size) = 0;
    virtual bool isAlive() = 0;
    // Kept for the interface; no validation exchange exists, so the flag changes nothing.
    virtual void setTCPValidate(bool validate) = 0;
};
