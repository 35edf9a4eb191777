// The page side of the page bridge, injected by native code when the page asks for it (a frame that
// navigates to https://__bridge_loaded__). It keeps the page's calls in a queue (as JSON text, written
// when the call is made), tells native code through a hidden frame that navigates to
// https://__wvjb_queue_message__, hands the queue over when native code fetches it, and passes native
// answers to the waiting callbacks.
//
// Native code fetches with limits: at most so many messages and so much text at a time (the rest stays
// queued and is signalled again), and no message longer than a limit: such a message is handed over as
// a short note of its name, callback and length instead, which native code refuses with an answer.
(function () {
    if (window.WebViewJavascriptBridge) {
        return;
    }

    var outgoing = []; // { text, handlerName, callbackId }
    var pageHandlers = {};
    var waitingCallbacks = {};
    var lastCallbackNumber = 0;
    var handleAtOnce = false;
    var signalFrame = null;
    // When the last signal went that no fetch has answered yet (0: none). Calls made meanwhile need
    // no signal of their own; one that goes unanswered for long is sent again.
    var signalledAt = 0;

    function signalNative() {
        if (!signalFrame) {
            signalFrame = document.createElement('iframe');
            signalFrame.style.display = 'none';
            (document.documentElement || document.body).appendChild(signalFrame);
        }
        signalledAt = Date.now();
        signalFrame.src = 'https://__wvjb_queue_message__';
    }

    function queue(message) {
        outgoing.push({ text: JSON.stringify(message), handlerName: message.handlerName, callbackId: message.callbackId });
        if (!signalledAt || Date.now() - signalledAt > 500) {
            signalNative();
        }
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

    // The queued messages as a JSON array text, taken from the queue. Without arguments, all of them;
    // otherwise at most maxMessages of them and maxLength characters in all (at least one message),
    // a message longer than messageLimit being replaced by its note.
    function fetchQueue(maxMessages, maxLength, messageLimit) {
        var limited = arguments.length > 0;
        var taken = [];
        var length = 2;
        while (taken.length < outgoing.length) {
            var message = outgoing[taken.length];
            var text = message.text;
            if (limited && text.length > messageLimit) {
                text = JSON.stringify({ handlerName: message.handlerName, callbackId: message.callbackId, tooLarge: text.length });
            }
            if (limited && taken.length > 0 && (taken.length >= maxMessages || length + text.length + 1 > maxLength)) {
                break;
            }
            taken.push(text);
            length += text.length + 1;
        }
        outgoing.splice(0, taken.length);
        signalledAt = 0;
        if (outgoing.length > 0) {
            setTimeout(function () {
                if (!signalledAt && outgoing.length > 0) {
                    signalNative();
                }
            }, 0);
        }
        return '[' + taken.join(',') + ']';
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
