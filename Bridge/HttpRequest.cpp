/*
 * Creates requests and responses, each adopted at once by the RefPtr that is returned.
 */
#include "Bridge/HttpRequest.h"

engine::RefPtr<HttpRequest> HttpRequest::create()
{
    return engine::RefPtr<HttpRequest>::adopt(new HttpRequest);
}

engine::RefPtr<HttpResponse> HttpResponse::create(HttpRequest* request)
{
    return engine::RefPtr<HttpResponse>::adopt(new HttpResponse(request));
}
