// platform/web/page/touch.js -- a touch screen's fingers as the mouse's motion, and on-screen controls for the keys it lacks
//
// It runs before the program (Emscripten's --pre-js), after layer.js, in ES5
// as that one is. A finger dragged over the picture looks around as the mouse
// does under the pointer lock; where there is no keyboard, on-screen controls
// hold the keys the scene reads. Both go through the layer as the mouse's
// motion and the keyboard's events, so the program gets the same messages.
var VelkarinTouch = (function () {
    'use strict';

    // The controls: label, the key's physical name (KeyboardEvent.code), the
    // letter the layout puts on it (0 for none), what it does, and whether it
    // acts on the finger's lift (below).
    var moveControls = [
        ['\u25B2', 'ArrowUp', 0, 'Fly forward'],
        ['\u25BC', 'ArrowDown', 0, 'Fly back']
    ];
    var keyControls = [
        ['H', 'KeyH', 72, 'Help'],
        ['L', 'KeyL', 76, 'Lighting off'],
        ['T', 'KeyT', 84, 'Texturing off'],
        ['F', 'KeyF', 70, 'Fog off'],
        ['1', 'Digit1', 0, 'Exponential fog'],
        ['2', 'Digit2', 0, 'Squared exponential fog'],
        ['3', 'Digit3', 0, 'Linear fog'],
        ['F1', 'F1', 0, 'Fullscreen or window', true],
        ['Esc', 'Escape', 0, 'End']
    ];

    // A device whose only pointer is a finger and that cannot hover has no
    // keyboard of its own; a key pressed on one that is attached later puts
    // the controls away.
    var noKeyboardQuery = '(hover: none) and (pointer: coarse)';

    var layer = null;
    // The finger that looks around: its identifier and where it was last.
    var dragging = null;

    function screenCanvas() {
        return document.getElementById('screen');
    }

    function touchOf(list, identifier) {
        for (var index = 0; index < list.length; ++index)
            if (list[index].identifier === identifier) return list[index];
        return null;
    }

    function onDragStart(event) {
        event.preventDefault();
        if (dragging) return;
        var touch = event.changedTouches[0];
        dragging = { identifier: touch.identifier, x: touch.clientX, y: touch.clientY };
    }

    // The finger's way in the picture's own pixels, so that a drag across the
    // picture turns the camera as the mouse crossing it at full size does.
    function onDragMove(event) {
        event.preventDefault();
        if (!dragging) return;
        var touch = touchOf(event.changedTouches, dragging.identifier);
        if (!touch) return;
        var canvas = screenCanvas();
        var shown = canvas.getBoundingClientRect();
        var scale = shown.width > 0 ? canvas.width / shown.width : 1;
        layer.addMotion((touch.clientX - dragging.x) * scale, (touch.clientY - dragging.y) * scale);
        dragging.x = touch.clientX;
        dragging.y = touch.clientY;
    }

    function onDragEnd(event) {
        event.preventDefault();
        if (dragging && touchOf(event.changedTouches, dragging.identifier)) dragging = null;
    }

    // Frames the program is given to see a key pressed on a lift before it is let go.
    var liftFrames = 2;

    // Lets a key go once the program has presented frames more frames.
    function releaseAfterFrames(control, frames) {
        var until = layer.framesPresented + frames;
        function check() {
            if (layer.framesPresented >= until || layer.ended) layer.postKey(control[1], control[2], false);
            else requestAnimationFrame(check);
        }
        requestAnimationFrame(check);
    }

    // A control holds its key from the finger's touch until it is lifted. One
    // whose key asks the browser for fullscreen (F1) presses it when the finger
    // lifts instead, since the browser counts a lift as the user's action and a
    // touch not, and lets it go a few frames later: the program reads the key
    // table once a frame, so a key pressed and let go between two frames would
    // never be seen held.
    function makeControl(control) {
        var button = document.createElement('button');
        button.type = 'button';
        button.textContent = control[0];
        button.title = control[3];
        button.setAttribute('aria-label', control[3]);
        var held = false;
        var onLift = control[4] === true;
        function press(event) {
            event.preventDefault();
            if (held) return;
            held = true;
            button.classList.add('held');
            if (!onLift) layer.postKey(control[1], control[2], true);
        }
        function release(event) {
            event.preventDefault();
            if (!held) return;
            held = false;
            button.classList.remove('held');
            if (!onLift) {
                layer.postKey(control[1], control[2], false);
            } else if (event.type !== 'touchcancel' && event.type !== 'mouseleave') {
                layer.postKey(control[1], control[2], true);
                releaseAfterFrames(control, liftFrames);
            }
        }
        button.addEventListener('touchstart', press, { passive: false });
        button.addEventListener('touchend', release, { passive: false });
        button.addEventListener('touchcancel', release, { passive: false });
        // A mouse on such a device (or a test's click) holds it as well.
        button.addEventListener('mousedown', press);
        button.addEventListener('mouseup', release);
        button.addEventListener('mouseleave', release);
        return button;
    }

    function makeGroup(className, controls) {
        var group = document.createElement('div');
        group.className = 'touch-group ' + className;
        for (var index = 0; index < controls.length; ++index) group.appendChild(makeControl(controls[index]));
        return group;
    }

    function showControls() {
        var place = document.getElementById('touch-controls');
        if (!place.firstChild) {
            place.appendChild(makeGroup('touch-move', moveControls));
            place.appendChild(makeGroup('touch-keys', keyControls));
        }
        document.body.classList.add('touch-controls');
    }

    function hideControls() {
        document.body.classList.remove('touch-controls');
    }

    return {
        start: function (pageLayer) {
            layer = pageLayer;
            var canvas = screenCanvas();
            canvas.addEventListener('touchstart', onDragStart, { passive: false });
            canvas.addEventListener('touchmove', onDragMove, { passive: false });
            canvas.addEventListener('touchend', onDragEnd, { passive: false });
            canvas.addEventListener('touchcancel', onDragEnd, { passive: false });
            if (window.matchMedia && window.matchMedia(noKeyboardQuery).matches) {
                showControls();
                window.addEventListener('keydown', hideControls, true);
            }
        }
    };
})();
