#pragma once

// The connection's state. Its values double as event codes, and -1 and 0 also travel as codes,
// so the type is a plain int underneath.
enum SocketStatus : int {
    SocketStatusClosed = 0,
    SocketStatusConnected = 1,
    SocketStatusConnecting = 2,
    SocketStatusDisconnected = 3,
    SocketStatusConnectFailed = 4,
};
