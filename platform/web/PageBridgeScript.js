// The page side of the page bridge, injected by native code when the page asks for it (a frame that
// navigates to https://__bridge_loaded__). It keeps the page's calls in a queue, tells native code
// through a hidden frame that navigates to https://__wvjb_queue_message__, hands the queue over when
// native code fetches it, and passes native answers to the waiting callbacks.
(function () {
    if (window.WebViewJavascriptBridge) {
        return;
    }

    var outgoing = [];
    var pageHandlers = {};
    var waitingCallbacks = {};
    var lastCallbackNumber = 0;
    var handleAtOnce = false;
    var signalFrame = null;

    function signalNative() {
        if (!signalFrame) {
            signalFrame = document.createElement('iframe');
            signalFrame.style.display = 'none';
            (document.documentElement || document.body).appendChild(signalFrame);
        }
        signalFrame.src = 'https://__wvjb_queue_message__';
    }

    function queue(message) {
        outgoing.push(message);
        signalNative();
    }

    function callHandler(handlerName, data, callback) {
        if (arguments.length === 2 && typeof data === 'function') {
            callback = data;
            data = null;
        }
        var message = { handlerName: handlerName, data: data };
        if (callback) {
            lastCallbackNumber += 1;
            var callbackId = 'cb_' + lastCallbackNumber + '_' + new Date().getTime();
            waitingCallbacks[callbackId] = callback;
            message.callbackId = callbackId;
        }
        queue(message);
    }

    function registerHandler(handlerName, handler) {
        pageHandlers[handlerName] = handler;
    }

    function fetchQueue() {
        var text = JSON.stringify(outgoing);
        outgoing = [];
        return text;
    }

    function handle(text) {
        var message = JSON.parse(text);
        if (message.responseId) {
            var callback = waitingCallbacks[message.responseId];
            if (!callback) {
                return;
            }
            delete waitingCallbacks[message.responseId];
            callback(message.responseData);
            return;
        }
        var answer = function () {};
        if (message.callbackId) {
            var callbackId = message.callbackId;
            answer = function (responseData) {
                queue({ handlerName: message.handlerName, responseId: callbackId, responseData: responseData });
            };
        }
        var handler = pageHandlers[message.handlerName];
        if (!handler) {
            console.log('page bridge: no page handler named ' + message.handlerName);
            return;
        }
        handler(message.data, answer);
    }

    function deliverFromNative(text) {
        if (handleAtOnce) {
            handle(text);
        } else {
            setTimeout(function () { handle(text); }, 0);
        }
    }

    window.WebViewJavascriptBridge = {
        registerHandler: registerHandler,
        callHandler: callHandler,
        disableJavscriptAlertBoxSafetyTimeout: function () { handleAtOnce = true; },
        _fetchQueue: fetchQueue,
        _deliverFromNative: deliverFromNative
    };

    setTimeout(function () {
        var callbacks = window.WVJBCallbacks;
        delete window.WVJBCallbacks;
        if (callbacks) {
            for (var i = 0; i < callbacks.length; i++) {
                callbacks[i](window.WebViewJavascriptBridge);
            }
        }
    }, 0);
})();
