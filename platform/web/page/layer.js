// platform/web/page/layer.js -- the page side of the browser layer: input events, the dialog, fullscreen, pointer lock
//
// It runs before the program (Emscripten's --pre-js) and is written in ES5:
// Debian's Emscripten minifies it with a parser that knows no later syntax.
// The program's side reads it through the EM_JS functions of platform/web;
// touch.js posts a touch screen's fingers through postKey and addMotion.
var VelkarinLayer = (function () {
    'use strict';

    // Kinds of the events waiting for PeekMessageA, as messages.cpp numbers them.
    var eventKeyDown = 1;
    var eventKeyUp = 2;
    var eventButtonDown = 3;
    var eventButtonUp = 4;
    var eventHidden = 5;
    var eventShown = 6;
    var eventContextLost = 7;

    // Answers of a box, as Win32 numbers them.
    var answerOk = 1;
    var answerYes = 6;
    var answerNo = 7;
    var typeMask = 0x0F;
    var iconMask = 0xF0;
    var typeYesNo = 0x04;

    // Keys the browser keeps for itself even while the page has the focus:
    // reload, its own fullscreen and its developer tools.
    var browserKeys = { F5: true, F11: true, F12: true };

    var layer = {
        pending: [],
        motionX: 0,
        motionY: 0,
        dialogOpen: false,
        ended: false,
        cursorHidden: false,
        started: false,
        visibilityWaiter: null,
        frameWaiter: null,
        // Frames presented so far; with ?frames=N in the page's address the
        // program is held after the Nth, which then stays on the canvas (for
        // pictures of one fixed frame).
        framesPresented: 0,
        // Windows the canvas has shown so far.
        windowsShown: 0,
        frameLimit: frameLimitOfAddress()
    };

    function frameLimitOfAddress() {
        var match = /[?&]frames=(\d+)/.exec(window.location.search);
        return match ? parseInt(match[1], 10) : 0;
    }

    function screenCanvas() {
        return document.getElementById('screen');
    }

    function post(kind, code, letter, button, altDown) {
        layer.pending.push({ kind: kind, code: code || '', letter: letter || 0, button: button || 0,
                             altDown: altDown ? 1 : 0 });
    }

    // The letter the layout puts on the key, upper case, or 0 for a key
    // whose text is no single Latin letter.
    function layoutLetter(event) {
        var key = event.key;
        if (typeof key !== 'string' || key.length !== 1) return 0;
        var upper = key.toUpperCase();
        return upper >= 'A' && upper <= 'Z' ? upper.charCodeAt(0) : 0;
    }

    function onKey(event) {
        if (layer.dialogOpen || layer.ended) return;
        var down = event.type === 'keydown';
        // Shortcuts of the browser (with Ctrl or the system key) and its own
        // keys stay the browser's; every other key is the program's alone.
        if (event.ctrlKey || event.metaKey || browserKeys[event.code]) return;
        event.preventDefault();
        post(down ? eventKeyDown : eventKeyUp, event.code, layoutLetter(event), 0, event.altKey);
        wakeFrameWaiter();
    }

    function onButton(event) {
        if (layer.dialogOpen || layer.ended) return;
        var canvas = screenCanvas();
        var locked = document.pointerLockElement === canvas;
        // Buttons count over the canvas, and anywhere while the pointer is locked to it.
        if (!locked && event.target !== canvas) return;
        event.preventDefault();
        if (event.type === 'mousedown') {
            if (!locked && canvas.requestPointerLock) canvas.requestPointerLock();
            post(eventButtonDown, '', 0, event.button);
        } else {
            post(eventButtonUp, '', 0, event.button);
        }
    }

    function onMotion(event) {
        // Mouse look only through the lock: before it the camera holds still.
        if (document.pointerLockElement !== screenCanvas()) return;
        layer.motionX += event.movementX || 0;
        layer.motionY += event.movementY || 0;
    }

    function onVisibility() {
        post(document.hidden ? eventHidden : eventShown, '', 0, 0);
        if (!document.hidden && layer.visibilityWaiter) {
            var waiter = layer.visibilityWaiter;
            layer.visibilityWaiter = null;
            waiter();
        }
        wakeFrameWaiter();
    }

    // A hidden page gets no animation frames; a frame waiter then goes on at
    // once so that the program sees the page's state in its messages.
    function wakeFrameWaiter() {
        if (!document.hidden || !layer.frameWaiter) return;
        var waiter = layer.frameWaiter;
        layer.frameWaiter = null;
        waiter();
    }

    // A key pressed or let go by other means than the keyboard (an on-screen
    // control): the same event as the keyboard's, by the key's physical name.
    layer.postKey = function (code, letter, down) {
        if (layer.dialogOpen || layer.ended) return;
        post(down ? eventKeyDown : eventKeyUp, code, letter, 0, false);
        wakeFrameWaiter();
    };

    // Pointer motion by other means than the mouse (a finger's drag), in the
    // canvas's pixels, as the mouse's motion under the lock.
    layer.addMotion = function (x, y) {
        if (layer.dialogOpen || layer.ended) return;
        layer.motionX += x;
        layer.motionY += y;
    };

    layer.start = function () {
        if (layer.started) return;
        layer.started = true;
        window.addEventListener('keydown', onKey, true);
        window.addEventListener('keyup', onKey, true);
        window.addEventListener('mousedown', onButton, true);
        window.addEventListener('mouseup', onButton, true);
        window.addEventListener('mousemove', onMotion, true);
        window.addEventListener('contextmenu', function (event) {
            if (event.target === screenCanvas()) event.preventDefault();
        }, true);
        document.addEventListener('visibilitychange', onVisibility);
        var canvas = screenCanvas();
        canvas.addEventListener('webglcontextlost', function (event) {
            event.preventDefault();
            post(eventContextLost, '', 0, 0);
        });
        if (typeof VelkarinTouch !== 'undefined') VelkarinTouch.start(layer);
    };

    layer.takeEvent = function () {
        return layer.pending.length ? layer.pending.shift() : null;
    };

    layer.takeMotion = function () {
        var motion = { x: layer.motionX, y: layer.motionY };
        layer.motionX = 0;
        layer.motionY = 0;
        return motion;
    };

    layer.waitForFrame = function (wakeUp) {
        layer.framesPresented += 1;
        if (layer.frameLimit && layer.framesPresented >= layer.frameLimit) return;
        if (document.hidden) {
            wakeUp();
            return;
        }
        layer.frameWaiter = wakeUp;
        requestAnimationFrame(function () {
            if (layer.frameWaiter !== wakeUp) return;
            layer.frameWaiter = null;
            wakeUp();
        });
    };

    layer.waitUntilVisible = function (wakeUp) {
        if (!document.hidden) {
            wakeUp();
            return;
        }
        layer.visibilityWaiter = wakeUp;
    };

    // The window on the canvas: shown or not, and its size.
    layer.showWindow = function (visible, width, height) {
        var canvas = screenCanvas();
        if (canvas.width !== width) canvas.width = width;
        if (canvas.height !== height) canvas.height = height;
        canvas.style.visibility = visible ? 'visible' : 'hidden';
        if (visible) layer.windowsShown += 1;
        if (visible) canvas.focus();
    };

    layer.setCursorHidden = function (hidden) {
        layer.cursorHidden = hidden;
        screenCanvas().classList.toggle('cursor-hidden', hidden);
    };

    layer.requestFullscreen = function (wakeUp) {
        var stage = document.getElementById('stage');
        if (!stage.requestFullscreen) {
            wakeUp(0);
            return;
        }
        var request;
        try {
            request = stage.requestFullscreen({ navigationUI: 'hide' });
        } catch (refused) {
            wakeUp(0);
            return;
        }
        request.then(function () {
            // Escape then reaches the page, which ends the program; holding
            // it leaves fullscreen, as the browser tells the user.
            if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape'])['catch'](function () {});
            wakeUp(1);
        }, function () {
            wakeUp(0);
        });
    };

    layer.leaveFullscreen = function () {
        if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
        if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen()['catch'](function () {});
    };

    layer.releasePointer = function () {
        if (document.pointerLockElement && document.exitPointerLock) document.exitPointerLock();
    };

    var iconPictures = {
        0x10: '<svg viewBox="0 0 32 32" aria-hidden="true"><circle cx="16" cy="16" r="14" fill="#d13438"/>' +
              '<path d="M10.5 10.5l11 11M21.5 10.5l-11 11" stroke="#fff" stroke-width="3" stroke-linecap="round"/></svg>',
        0x20: '<svg viewBox="0 0 32 32" aria-hidden="true"><circle cx="16" cy="16" r="14" fill="#1f6fc5"/>' +
              '<path d="M12 12.5a4 4 0 1 1 6 3.4c-1.3.8-2 1.6-2 3.1v1" stroke="#fff" stroke-width="3" fill="none"' +
              ' stroke-linecap="round"/><circle cx="16" cy="24.5" r="1.9" fill="#fff"/></svg>',
        0x30: '<svg viewBox="0 0 32 32" aria-hidden="true"><path d="M16 3L30 28H2z" fill="#f2c200"' +
              ' stroke="#8a6d00" stroke-width="1" stroke-linejoin="round"/><path d="M16 11v8" stroke="#222"' +
              ' stroke-width="3" stroke-linecap="round"/><circle cx="16" cy="23.5" r="1.9" fill="#222"/></svg>',
        0x40: '<svg viewBox="0 0 32 32" aria-hidden="true"><circle cx="16" cy="16" r="14" fill="#1f6fc5"/>' +
              '<circle cx="16" cy="9.5" r="2" fill="#fff"/><path d="M16 14v10" stroke="#fff" stroke-width="3"' +
              ' stroke-linecap="round"/></svg>'
    };

    // A modal box over the canvas, answered as Windows answers its boxes:
    // the first button is the default, Tab and the arrows move the focus,
    // Return and Space press, Y and N answer a Yes/No box, Escape answers an
    // OK box with OK and does nothing in a Yes/No box.
    layer.askInDialog = function (caption, text, flags, wakeUp) {
        var yesNo = (flags & typeMask) === typeYesNo;
        var layer_ = document.getElementById('dialog-layer');
        var box = document.createElement('div');
        box.className = 'dialog';
        box.setAttribute('role', 'alertdialog');
        box.setAttribute('aria-modal', 'true');
        var title = document.createElement('div');
        title.className = 'dialog-caption';
        title.id = 'dialog-caption';
        title.textContent = caption;
        box.setAttribute('aria-labelledby', 'dialog-caption');
        var body = document.createElement('div');
        body.className = 'dialog-body';
        var picture = iconPictures[flags & iconMask];
        if (picture) {
            var icon = document.createElement('div');
            icon.className = 'dialog-icon';
            icon.innerHTML = picture;
            body.appendChild(icon);
        }
        var message = document.createElement('div');
        message.className = 'dialog-text';
        message.id = 'dialog-text';
        message.textContent = text;
        box.setAttribute('aria-describedby', 'dialog-text');
        body.appendChild(message);
        var row = document.createElement('div');
        row.className = 'dialog-buttons';
        var choices = yesNo ? [['Yes', answerYes], ['No', answerNo]] : [['OK', answerOk]];
        var buttons = [];
        var answered = false;
        var previousFocus = document.activeElement;

        function answer(value) {
            if (answered) return;
            answered = true;
            window.removeEventListener('keydown', onDialogKey, true);
            window.removeEventListener('keyup', onDialogKeyUp, true);
            layer_.removeChild(box);
            layer_.classList.remove('open');
            layer.dialogOpen = false;
            if (previousFocus && previousFocus.focus) previousFocus.focus();
            wakeUp(value);
        }

        function focusedIndex() {
            for (var index = 0; index < buttons.length; ++index)
                if (buttons[index] === document.activeElement) return index;
            return 0;
        }

        function moveFocus(step) {
            var next = (focusedIndex() + step + buttons.length) % buttons.length;
            buttons[next].focus();
        }

        // Space presses on its release, as a Windows button does; Return at once.
        var spaceDownOn = null;

        function onDialogKey(event) {
            event.preventDefault();
            event.stopPropagation();
            var key = event.key;
            if (key === 'Tab') {
                moveFocus(event.shiftKey ? -1 : 1);
            } else if (key === 'ArrowRight' || key === 'ArrowDown') {
                moveFocus(1);
            } else if (key === 'ArrowLeft' || key === 'ArrowUp') {
                moveFocus(-1);
            } else if (key === 'Enter') {
                answer(buttons[focusedIndex()].answer);
            } else if (key === ' ' || event.code === 'Space') {
                spaceDownOn = buttons[focusedIndex()];
            } else if (key === 'Escape') {
                if (!yesNo) answer(answerOk);
            } else if (yesNo && layoutLetter(event) === 89) {
                answer(answerYes);
            } else if (yesNo && layoutLetter(event) === 78) {
                answer(answerNo);
            }
        }

        function onDialogKeyUp(event) {
            event.preventDefault();
            event.stopPropagation();
            if ((event.key === ' ' || event.code === 'Space') && spaceDownOn) {
                var pressed = spaceDownOn;
                spaceDownOn = null;
                if (pressed === document.activeElement) answer(pressed.answer);
            }
        }

        for (var index = 0; index < choices.length; ++index) {
            var button = document.createElement('button');
            button.type = 'button';
            button.textContent = choices[index][0];
            button.answer = choices[index][1];
            button.addEventListener('click', function (event) {
                answer(event.currentTarget.answer);
            });
            buttons.push(button);
            row.appendChild(button);
        }
        box.appendChild(title);
        box.appendChild(body);
        box.appendChild(row);
        layer.dialogOpen = true;
        layer.releasePointer();
        layer_.appendChild(box);
        layer_.classList.add('open');
        window.addEventListener('keydown', onDialogKey, true);
        window.addEventListener('keyup', onDialogKeyUp, true);
        buttons[0].focus();
    };

    // Whether the browser gives a page WebGL at all.
    function webGlAvailable() {
        try {
            var probe = document.createElement('canvas');
            return !!(probe.getContext('webgl') || probe.getContext('experimental-webgl'));
        } catch (refused) {
            return false;
        }
    }

    // The end of the program: the page says so and offers to start it again.
    // Where the browser has no WebGL, which is why the program could not
    // draw, the page says so in words after the program's own box.
    layer.showEnded = function () {
        layer.ended = true;
        if (!webGlAvailable()) {
            document.getElementById('ended-reason').textContent =
                'This browser gives the page no WebGL, which Velkarin draws with. Turn on WebGL (or the ' +
                'graphics acceleration) in the browser\'s settings, or open the page in another browser.';
        }
        layer.leaveFullscreen();
        layer.releasePointer();
        document.body.classList.add('ended');
        var again = document.getElementById('start-again');
        again.addEventListener('click', function () {
            window.location.reload();
        });
        again.focus();
    };

    return layer;
})();
