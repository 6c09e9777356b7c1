// The pictures of the gallery: one List.Add(name, thumbnail, picture, note)
// per picture. Names are written as text only, never as markup.
var List = {
  items: [],
  Add: function (name, thumb, img, note) {
    this.items.push({ name: String(name), thumb: String(thumb), img: String(img), note: String(note || '') });
  }
};

<def:imgdb>

(function () {
  function show(item) {
    var viewer = document.getElementById('viewer');
    var picture = document.getElementById('picture');
    picture.setAttribute('src', item.img);
    picture.setAttribute('alt', item.name);
    document.getElementById('caption').textContent = item.name;
    viewer.hidden = false;
  }

  function build() {
    document.getElementById('heading').textContent = document.title;
    var sheet = document.getElementById('sheet');
    List.items.forEach(function (item) {
      var link = document.createElement('a');
      link.setAttribute('href', item.img);
      link.className = 'cell';
      var thumb = document.createElement('img');
      thumb.setAttribute('src', item.thumb);
      thumb.setAttribute('alt', item.name);
      thumb.setAttribute('width', '100');
      thumb.setAttribute('height', '100');
      var label = document.createElement('span');
      label.textContent = item.name;
      link.appendChild(thumb);
      link.appendChild(label);
      link.addEventListener('click', function (event) {
        event.preventDefault();
        show(item);
      });
      sheet.appendChild(link);
    });
    document.getElementById('viewer').addEventListener('click', function () {
      this.hidden = true;
    });
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', build);
  else build();
})();
